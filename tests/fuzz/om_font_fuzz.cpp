// The storefront's two font readers on arbitrary bytes (the first byte picks which, and the point
// size or display depth): a FreeType face opened through the library's file object as the
// graphics layer opens it, with glyphs rendered and run through the glyph load filters; and a
// compiled bitmap-font glyph file read by a bitmap font, whose glyphs are then measured and drawn.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Font/CFontBitmap.h"
#include "storefront/graphics/Font/CFontFace.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/object/ObjectFatal.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

void IgnoreGraphicsFatal(const char*, const char*, int) {}
void IgnoreObjectFatal(const char*, const char*) {}

bool WriteFile(const char* path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void InScratchFolder() {
    static const bool done = [] {
        (void)fuzzguard::EnterScratchFolder("om_font_fuzz");
        std::filesystem::create_directories("Cache/fuzz");
        return true;
    }();
    (void)done;
}

// Codes every text meets, the ends of the 16-bit range, and one past the Latin-1 range.
constexpr uint32_t kProbeCodes[] = {'A', 'g', ' ', 0, 0x7F, 0xE9, 0x20AC, 0xFFFF};

void ReadFace(const uint8_t* data, size_t size, uint8_t selector) {
    if (!WriteFile("face.bin", data, size)) std::abort();
    // Sizes from 1 to 64 points, as a form's font settings may ask.
    const float points = static_cast<float>(1 + (selector >> 2));
    CFontFace face;
    if (!face.Open("face.bin", points)) return;
    const CColour colour(250, 200, 100, 255);
    for (uint32_t code : kProbeCodes) {
        CFrame frame;
        if (!face.RenderChar(frame, code, colour)) continue;
        LoadFilterChain chain;
        (void)chain.Add(kFilterDepth);
        (void)chain.Add(kFilterRunLength);
        (void)chain.Apply(frame);
    }
    (void)face.GetHeight();
}

void ReadGlyphFile(const uint8_t* data, size_t size, uint8_t selector) {
    const uint32_t depth = (selector & 2) ? 32 : 16;
    if (GetDisplayBitDepth() != depth) SetDisplayBitDepth(depth);
    if (!WriteFile("Cache/fuzz/glyphs.Sequence", data, size)) std::abort();
    // The compiled copy the reader writes beside it is made again from each input.
    std::error_code ec;
    std::filesystem::remove("Cache/fuzz/glyphs.seq16", ec);
    std::filesystem::remove("Cache/fuzz/glyphs.seq32", ec);
    CFontBitmap font;
    if (!font.LoadCompiledGlyphs("fuzz", "glyphs")) return;
    const int64_t first = font.GetFirstCode();
    const int64_t last = font.GetLastCode();
    for (int64_t code = first; code <= last && code < first + 256; ++code)
        if (code >= 0 && code <= 0xFFFF) (void)font.GetGlyph(static_cast<uint32_t>(code));
    (void)font.GetHeight();
    (void)font.GetTextWidth("Wig 0123", 8);
    CFrame target;
    target.Create(32, 16, 32);
    font.DrawText(target, 1, 1, CRefString("Ag~"), 0);
    font.ReleaseGlyphs();
    (void)font.GetHeight();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetGraphicsFatalHook(IgnoreGraphicsFatal);
    SetObjectFatalHook(IgnoreObjectFatal);
    fuzzguard::AbortOnMessageBox();
    InScratchFolder();
    if (data[0] & 1)
        ReadGlyphFile(data + 1, size - 1, data[0]);
    else
        ReadFace(data + 1, size - 1, data[0]);
    return 0;
}
