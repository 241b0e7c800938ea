// Frame sheets and TGA files through the graphics layer.
#include "FrameFiles.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ObjectFiles.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/CacheSeal.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

namespace sfgen {

namespace {

// Errors land in ec instead of throwing, so a folder that cannot be made only shows up when the
// write that follows fails.
void MakeFolderOf(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
}

}  // namespace

CFrame* MakeFrame32(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t height)
{
    // Four bytes per pixel: a 3 x 2 frame needs 24 bytes, and any bytes past that are ignored; the
    // size_t cast makes the product in size_t rather than 32-bit arithmetic.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (width == 0 || height == 0 || bgra.size() < bytes) return nullptr;
    // The frame frees adopted pixels with the runtime heap.
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (pixels == nullptr) return nullptr;
    std::memcpy(pixels, bgra.data(), bytes);
    auto* frame = new CFrame;
    // The frame takes ownership of the copied pixels, and the caller owns the returned frame.
    frame->AdoptPixels(pixels, width, height, 32);
    return frame;
}

bool WriteFrameSheetFile(const std::string& path, const CFrame& frame, int32_t x, int32_t y, int32_t quality,
                         bool lossless, std::string& why)
{
    MakeFolderOf(path);
    // Sealed as the library seals the sheets it makes, so a sheet damaged after it was shipped is
    // found and made again from its source picture.
    CFileBuf memory;
    bool written = OpenMemoryFile(memory);
    if (written) {
        // A negative position is stored as its unsigned wrap: -5 becomes 4294967291.
        memory.WriteU32(static_cast<uint32_t>(x));
        memory.WriteU32(static_cast<uint32_t>(y));
        // Tell() above 8 means the sheet added bytes after the two position words, and the seal is
        // appended only after that.
        written = frame.WriteFrameSheet(memory, quality, lossless) && memory.Tell() > 8 && AppendCacheSeal(memory);
    }
    // The sheet is built in memory first, so nothing is copied to the path unless every step
    // before succeeded.
    if (!written || !CopyMemoryFileToPath(memory, path.c_str(), kFileVerbatim)) {
        why = "cannot write the frame sheet " + path;
        return false;
    }
    return true;
}

bool WriteTgaFile(const std::string& path, CFrame& frame, std::string& why)
{
    MakeFolderOf(path);
    if (!frame.SaveTga(path.c_str(), kFileVerbatim)) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

CFrame* ReadTgaFile(const std::string& path, std::string& why)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        why = "cannot read " + path;
        return nullptr;
    }
    auto* frame = new CFrame;
    // The library may load a TGA without 32-bit pixels, so the check after loading turns that case
    // away too; on success the caller owns the frame.
    if (!LoadTgaIntoFrame(*frame, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.c_str(), nullptr,
                          32) ||
        frame->GetPixels() == nullptr || frame->GetBitsPerPixel() != 32) {
        delete frame;
        why = path + " is not a TGA image the library reads";
        return nullptr;
    }
    return frame;
}

}  // namespace sfgen
