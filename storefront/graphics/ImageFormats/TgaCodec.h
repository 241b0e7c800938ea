// Truevision TGA: reading true-colour images from memory into frames, writing run-length coded files.
#pragma once

#include <cstddef>
#include <cstdint>

class CFrame;
class CPalette;

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;
};

// Reads the 18-byte header; false when it is short or not a type the reader takes (colour-map
// type 0, image type 2, 9 or 10, 24 or 32 bits).
bool ParseTgaHeader(const uint8_t* data, size_t length, TgaHeader& out);

// Reads a TGA held in memory into the frame, at bitsPerPixel when the frame must be (re)allocated.
// A run packet that crosses a row's end is fatal; data that ends early answers false.
bool LoadTgaIntoFrame(CFrame& frame, const uint8_t* data, size_t length, const char* name, const CPalette* palette,
                      uint32_t bitsPerPixel);
// Reads a true-colour (image types 2 and 10; 15, 16, 24 or 32 bits), colour-mapped (types 1 and
// 9; 8 or 16-bit indices into a map of 15, 16, 24 or 32-bit colours) or grey (types 3 and 11;
// grey, or grey and alpha) TGA held in memory into the frame as plain 32-bit pixels, run packets
// allowed to run on from one row into the next. Colours without an alpha of their own are opaque
// and black transparent, as LoadTgaIntoFrame makes 24-bit pixels. False, the frame untouched, for
// any other image or one whose data ends early or indexes outside its map; never fatal.
bool LoadTgaPicture32(CFrame& frame, const uint8_t* data, size_t length);
bool SaveFrameAsTga(const CFrame& frame, const char* path, uint32_t mode);
bool IsTgaRunLengthCoded(const char* path);
uint32_t GetTgaPixelDepth(const char* path);

// One row's run-length encoding (the writer's plan): answers the bytes written into out, which
// must hold twice the row's bytes.
size_t EncodeTgaRow(const uint8_t* row, uint32_t width, uint32_t pixelBytes, uint8_t* out);
