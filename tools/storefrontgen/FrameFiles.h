// Pictures into the library's frame formats: frame sheets (".Frame") and TGA images, written by
// the graphics layer's own writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFrame;

namespace sfgen {

// A 32-bit frame holding a copy of the pixels (bytes blue, green, red, alpha; rows of width).
CFrame* MakeFrame32(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t height);

// A ".Frame" file: the frame's position (u32 x, u32 y) and its sheet, lossless or, when that is
// much smaller, JPEG at the quality given.
bool WriteFrameSheetFile(const std::string& path, const CFrame& frame, int32_t x, int32_t y, int32_t quality,
                         bool lossless, std::string& why);
// A run-length TGA of the frame.
bool WriteTgaFile(const std::string& path, CFrame& frame, std::string& why);
// A TGA file read as it stands into a 32-bit frame (no load filters); null when it does not read.
CFrame* ReadTgaFile(const std::string& path, std::string& why);

}  // namespace sfgen
