// JPEG through libjpeg: decoding a stream held in memory into blue-green-red pixels, encoding frames.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileBuf;
class CFrame;

struct DecodedJpeg {
    uint8_t* pixels = nullptr;  // malloc'ed; width x height x 3 bytes, blue, green, red, top row first
    uint32_t width = 0;
    uint32_t height = 0;
};

// The rest of the file from its position as one malloc'ed block (length + 1 bytes); null when empty
// or unreadable.
uint8_t* ReadWholeStream(CFileBuf& file, uint32_t& length);
// Greyscale streams come out as grey true colour; CMYK streams and errors give null pixels.
DecodedJpeg DecodeJpegMemory(const uint8_t* data, size_t length);
DecodedJpeg DecodeJpeg(CFileBuf& file);

// The same decode a band of rows at a time, for a caller that must not hold a frame for a whole
// picture. The data must outlive the decoder; a decoder dropped part-way frees what it holds.
class JpegRowDecoder {
public:
    JpegRowDecoder(const uint8_t* data, size_t length);
    ~JpegRowDecoder();
    JpegRowDecoder(const JpegRowDecoder&) = delete;
    JpegRowDecoder& operator=(const JpegRowDecoder&) = delete;

    // Up to `rows` more rows (the header was read by the constructor); true once the picture is
    // whole or the stream failed.
    bool Step(uint32_t rows);
    bool IsWhole() const;
    // The whole picture, handed over once; null pixels unless whole.
    DecodedJpeg Take();

private:
    struct State;
    State* m_state = nullptr;
    bool m_failed = false;
};
bool LoadJpegIntoFrame(CFrame& frame, CFileBuf& file);
// pixels: width x height x 3 bytes in the order red, green, blue.
bool EncodeJpeg(CFileBuf& file, const uint8_t* pixels, uint32_t width, uint32_t height, int32_t quality);
bool SaveFrameAsJpeg(const CFrame& frame, CFileBuf& file, int32_t quality);

// How many warnings libjpeg has reported since start-up (each also goes to the log).
uint32_t GetJpegWarningCount();
// How many times a stream ran out and was finished with a fake end-of-image marker.
uint32_t GetJpegEndOfFileWarningCount();
