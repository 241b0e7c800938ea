// Sequence sheet files and compiled sequence files on arbitrary bytes, read through memory paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/object/ObjectFatal.h"

namespace {

void IgnoreGraphicsFatal(const char*, const char*, int) {}
void IgnoreObjectFatal(const char*, const char*) {}

// A memory path over a copy of the bytes; the first open takes the stream.
CRefString PathOver(const uint8_t* data, size_t size)
{
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    if (block == nullptr)
        return CRefString();
    if (size != 0)
        std::memcpy(block, data, size);
    return PseudoPathFor(RegisterPseudoPathStream(new CMemoryStream(block, static_cast<uint32_t>(size))));
}

// Every pixel of every accepted frame is read, so damaged codes show up as bad reads.
void Walk(const CSequence& sequence)
{
    for (uint32_t i = 0; i < sequence.GetFrameCount(); ++i) {
        const CFrame* frame = sequence.GetFrame(i);
        if (frame == nullptr)
            continue;
        for (uint32_t y = 0; y < frame->GetHeight(); ++y)
            for (uint32_t x = 0; x < frame->GetWidth(); ++x)
                (void)frame->GetPixel(static_cast<int32_t>(x) + frame->GetX(), static_cast<int32_t>(y) + frame->GetY());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetGraphicsFatalHook(IgnoreGraphicsFatal);
    SetObjectFatalHook(IgnoreObjectFatal);
    if (GetDisplayBitDepth() != 16)
        SetDisplayBitDepth(16);
    {
        CSequence sheet;
        const CRefString path = PathOver(data, size);
        if (!path.IsEmpty() && sheet.ReadSheetFile(path.c_str(), 16))
            Walk(sheet);
    }
    {
        CSequence compiled;
        const CRefString path = PathOver(data, size);
        if (!path.IsEmpty() && compiled.LoadCompiledFile(path.c_str()))
            Walk(compiled);
    }
    return 0;
}
