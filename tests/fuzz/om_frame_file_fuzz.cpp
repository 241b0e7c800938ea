// Compiled frame files and frame sheets on arbitrary bytes, read from a file and from a file image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/GraphicsFatal.h"

namespace {

void IgnoreFatal(const char*, const char*, int) {}

// A memory file over a copy of the bytes; marked as a loader's file image when asked.
bool OpenCopy(CFileBuf& file, const uint8_t* data, size_t size, bool image)
{
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    if (block == nullptr)
        return false;
    if (size != 0)
        std::memcpy(block, data, size);
    if (!file.Attach(new CMemoryStream(block, static_cast<uint32_t>(size)), kFileRead))
        return false;
    if (image)
        file.SetFlag();
    return true;
}

// Reading every pixel of a frame that was accepted walks all its rows and codes.
void Walk(const CFrame& frame)
{
    for (uint32_t y = 0; y < frame.GetHeight(); ++y)
        for (uint32_t x = 0; x < frame.GetWidth(); ++x)
            (void)frame.GetPixel(static_cast<int32_t>(x) + frame.GetX(), static_cast<int32_t>(y) + frame.GetY());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetGraphicsFatalHook(IgnoreFatal);
    for (bool image : {false, true}) {
        CFileBuf file;
        if (!OpenCopy(file, data, size, image))
            return 0;
        CFrame frame;
        if (frame.ReadFrameFile(file))
            Walk(frame);
        frame.FreePixels();
    }
    CFileBuf sheetFile;
    if (!OpenCopy(sheetFile, data, size, false))
        return 0;
    CFrame sheet;
    if (sheet.ReadFrameSheet(sheetFile))
        Walk(sheet);
    return 0;
}
