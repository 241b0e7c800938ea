// Fuzz target: any bytes as the source picture a frame sheet is made again from, and as a sheet
// file: the picture reader must refuse or read without leaving the bytes (and never end the
// process), a sheet made from a picture it read must read back to the same pixels, and a sheet
// file must be refused or read whatever its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzGuards.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"

namespace {

void FatalIsAFinding(const char* caption, const char* text, int)
{
    std::fprintf(fuzzguard::GuardOutput(), "fuzz: a fatal stop was reached: %s: %.300s\n", caption ? caption : "",
                 text ? text : "");
    std::abort();
}

void IgnoreFatal(const char*, const char*, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Making a sheet again from a picture never ends the process.
    SetGraphicsFatalHook(FatalIsAFinding);
    CFrame picture;
    if (DecodeSourcePicture(picture, data, size)) {
        CFileBuf memory;
        if (!OpenMemoryFile(memory) || !MakeFrameSheetFile(picture, 100, true, memory) || !memory.Seek(0))
            std::abort();
        CFrame back;
        if (!ReadFrameSheetFile(back, memory, UnsealedSheet::Refused) || back.GetWidth() != picture.GetWidth() ||
            back.GetHeight() != picture.GetHeight() ||
            std::memcmp(back.GetPixels(), picture.GetPixels(),
                        static_cast<size_t>(picture.GetWidth()) * picture.GetHeight() * 4) != 0)
            std::abort();
    }
    // The same bytes as a sheet file; the JPEG reader's own fatal stops belong to its target.
    SetGraphicsFatalHook(IgnoreFatal);
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    if (block == nullptr)
        return 0;
    if (size)
        std::memcpy(block, data, size);
    CFileBuf sheet;
    if (sheet.Attach(new CMemoryStream(block, static_cast<uint32_t>(size)), kFileRead)) {
        CFrame frame;
        (void)ReadFrameSheetFile(frame, sheet, UnsealedSheet::Read);
    }
    return 0;
}
