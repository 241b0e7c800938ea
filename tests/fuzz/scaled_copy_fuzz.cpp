// Fuzz target: any bytes as the saved scaled copy of a frame (the file the scaled background is
// kept in): the reader must look at no more than the header before it knows the file's length is
// a copy's, and the frame drawn must be either the copy the bytes hold, whole and checked, or a
// fresh scaling of the source.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzGuards.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"

namespace {

constexpr uint32_t kWidth = 20, kHeight = 15;
constexpr uint64_t kSheetTime = 133'000'000'000'000'000ull;

std::vector<uint32_t> Pixels(const CFrame* frame)
{
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < frame->GetHeight(); ++y)
        for (uint32_t x = 0; x < frame->GetWidth(); ++x)
            pixels.push_back(frame->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    return pixels;
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzguard::EnterScratchFolder("scaled_copy_fuzz");
    fuzzguard::QuietStandardOutput();
    fuzzguard::AbortOnMessageBox();
    if (size > (1u << 20))
        return 0;
    SetDisplayBitDepth(16);
    static CFrame* source = [] {
        auto* frame = new CFrame;
        frame->Create(32, 24, 16);
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 32; ++x)
                frame->GetPixels()[(y * 32 + x) * 2] = static_cast<uint8_t>(x * 7 + y * 13);
        return frame;
    }();
    static const std::vector<uint32_t> fresh = [] {
        CFrame* scaled = ScaleFrame(source, kWidth, kHeight);
        std::vector<uint32_t> pixels = Pixels(scaled);
        delete scaled;
        return pixels;
    }();
    const std::string compiled = folder + "/Back.frm16";
    const std::string copy = compiled + "." + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (!out)
        std::abort();
    if (size && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
    if (!SetDiskFileTime(copy.c_str(), kFileTimeWrite, kSheetTime))
        std::abort();

    ForgetScaledFrame(source);
    RememberFrameSource(source, compiled.c_str(), kSheetTime, kFileVerbatim);
    const CFrame* drawn = GetScaledFrame(source, kWidth, kHeight);
    if (drawn == nullptr || drawn->GetWidth() != kWidth || drawn->GetHeight() != kHeight ||
        drawn->GetBitsPerPixel() != 16)
        std::abort();
    if (Pixels(drawn) != fresh) {
        // Served from the file: it must have been a whole copy of exactly a copy's length.
        const uint32_t body = 36 + kWidth * kHeight * 2 + kHeight * 4;
        if (size != 12 + body || std::memcmp(data, "OSC\x02", 4) != 0 || U32(data + 4) != body ||
            U32(data + 8) != Crc32(data + 12, body))
            std::abort();
    }
    ForgetScaledFrame(source);
    return 0;
}
