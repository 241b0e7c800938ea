// The ".Frame" sheet file (the frame's position, then its sheet, sealed with a CRC-32 at the end)
// and the chain that makes one again from its source picture.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileBuf;
class CFrame;

// Decodes a source picture (a TGA image: true-colour, colour-mapped or grey) held in memory into
// plain 32-bit pixels; false when it is none of those or its data is damaged.
bool DecodeSourcePicture(CFrame& picture, const uint8_t* data, size_t length);

// Writes a whole sheet file for the 32-bit picture into an in-memory file: u32 x, u32 y, the sheet
// (WriteFrameSheet with `quality` and `lossless`), then the seal.
bool MakeFrameSheetFile(const CFrame& picture, int32_t quality, bool lossless, CFileBuf& memory);

// What a sheet without a seal is taken for. The cache writes every sheet sealed, so one without
// (cut short by its last bytes, or another writer's) is made again from its source picture where
// there is one; only where there is none is it read as its layout allows.
enum class UnsealedSheet {
    Refused,
    Read,
};

// Reads a sheet file opened whole in memory into the frame, position and pixels. A sheet whose
// seal does not match is refused before it is decoded; one without a seal as `unsealed` says.
bool ReadFrameSheetFile(CFrame& frame, CFileBuf& sheet, UnsealedSheet unsealed);
