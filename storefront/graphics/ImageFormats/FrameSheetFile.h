// The ".Frame" sheet file (the frame's position, then its sheet, sealed with a CRC-32 at the end)
// and the chain that makes one again from its source picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CFileBuf;
class CFrame;
class JpegRowDecoder;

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
// The first part of that read: the seal judged and the position read (the sheet's pixels follow);
// false when the sheet is refused.
bool BeginFrameSheetFile(CFileBuf& sheet, UnsealedSheet unsealed, int32_t& x, int32_t& y);

// A sheet's pixels read from its kind byte on, as CFrame::ReadFrameSheet reads them, in steps: a
// JPEG sheet's colour a band of rows a step (a large picture's decode would hold a frame of the
// game), its alpha in a step of its own; a lossless sheet in one step. The file must outlive the
// steps; steps dropped part-way leave the frame without pixels.
class FrameSheetPixelSteps {
public:
    FrameSheetPixelSteps(CFrame& frame, CFileBuf& file);
    ~FrameSheetPixelSteps();
    FrameSheetPixelSteps(const FrameSheetPixelSteps&) = delete;
    FrameSheetPixelSteps& operator=(const FrameSheetPixelSteps&) = delete;

    // One step, decoding at most `rows` rows of a JPEG sheet's colour; true once done.
    bool Step(uint32_t rows);
    bool Succeeded() const { return m_succeeded; }

private:
    enum class Stage { kStart, kRows, kAlpha, kDone };
    bool Start();
    bool ReadLossless();
    bool FinishWithAlpha();

    CFrame& m_frame;
    CFileBuf& m_file;
    Stage m_stage = Stage::kStart;
    bool m_succeeded = false;
    int32_t m_colourAt = 0;
    uint32_t m_colourLength = 0;
    std::vector<uint8_t> m_jpeg;
    std::unique_ptr<JpegRowDecoder> m_colour;
};
