// Sheet files: writing them sealed, reading them only when whole, and decoding their source pictures.
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"

#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/CacheSeal.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

// Accepts a picture only if LoadTgaPicture32 reads it and the frame then holds 32-bit pixels.
bool DecodeSourcePicture(CFrame& picture, const uint8_t* data, size_t length)
{
    return LoadTgaPicture32(picture, data, length) && picture.GetPixels() != nullptr && picture.GetBitsPerPixel() == 32;
}

// x and y are stored as raw u32 bits, so negative positions survive the cast back in
// BeginFrameSheetFile. The seal is appended only after the sheet is written in full.
bool MakeFrameSheetFile(const CFrame& picture, int32_t quality, bool lossless, CFileBuf& memory)
{
    memory.WriteU32(static_cast<uint32_t>(picture.GetX()));
    memory.WriteU32(static_cast<uint32_t>(picture.GetY()));
    return picture.WriteFrameSheet(memory, quality, lossless) && AppendCacheSeal(memory);
}

bool BeginFrameSheetFile(CFileBuf& sheet, UnsealedSheet unsealed, int32_t& x, int32_t& y)
{
    const CacheSeal seal = CheckCacheSeal(sheet);
    // A damaged seal is always refused; a missing seal is refused only when unsealed is Refused.
    if (seal == CacheSeal::Damaged || (seal == CacheSeal::Absent && unsealed == UnsealedSheet::Refused))
        return false;
    x = static_cast<int32_t>(sheet.ReadU32());
    y = static_cast<int32_t>(sheet.ReadU32());
    return true;
}

bool ReadFrameSheetFile(CFrame& frame, CFileBuf& sheet, UnsealedSheet unsealed)
{
    int32_t x = 0, y = 0;
    if (!BeginFrameSheetFile(sheet, unsealed, x, y))
        return false;
    const bool read = frame.ReadFrameSheet(sheet);
    // The position is set even when the pixels fail to read.
    frame.SetPosition(x, y);
    return read;
}
