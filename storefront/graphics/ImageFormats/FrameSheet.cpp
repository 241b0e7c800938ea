// Frame sheets: the depth-independent 32-bit master, lossless delta planes or JPEG colour plus alpha.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CompressedBlock.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/JpegCodec.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"

namespace {

// Lets HeapBytes own buffers from std::malloc and from ReadCompressedBlock, freeing them with
// std::free on every return path.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t[], FreeDeleter>;

// Replaces each byte with its difference from the byte before, modulo 256. It runs backwards so
// every byte is taken from its unchanged predecessor. Example: 10, 12, 15 becomes 10, 2, 3; an n
// of 0 or 1 changes nothing.
void DeltaEncode(uint8_t* bytes, size_t n)
{
    for (size_t i = n; i-- > 1;)
        bytes[i] = static_cast<uint8_t>(bytes[i] - bytes[i - 1]);
}

// Runs forwards, adding to each byte its already restored predecessor: 10, 2, 3 gives back 10, 12,
// 15.
void DeltaDecode(uint8_t* bytes, size_t n)
{
    for (size_t i = 1; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(bytes[i] + bytes[i - 1]);
}

// Both encoders read pixel i at byte i * 4 across the whole frame, so rows must follow one another
// with no gap. This check makes sure of that: 32 bits per pixel, no format flags, and a pitch
// equal to the width.
bool IsPlain32(const CFrame& frame)
{
    return frame.GetBitsPerPixel() == 32 && frame.GetPixels() != nullptr &&
           (frame.GetFormat() & PixelFormat::kFlagMask) == 0 && frame.GetPitch() == frame.GetWidth();
}

// Kind 1 layout: the byte 1, then one compressed block of four delta-coded planes (red, green,
// blue, alpha, width × height bytes each), then u32 width and u32 height, which is where
// ReadLossless looks for them. A 2 × 3 frame gives a 24-byte block.
bool EncodeLossless(const CFrame& frame, CFileBuf& out)
{
    size_t n = static_cast<size_t>(frame.GetWidth()) * frame.GetHeight();
    HeapBytes planes(static_cast<uint8_t*>(std::malloc(n * 4 + 1)));
    if (planes == nullptr)
        return false;
    const uint8_t* p = frame.GetPixels();
    // Red, green, blue, alpha planes; pixels hold blue, green, red, alpha.
    static const int kChannel[4] = {2, 1, 0, 3};
    for (int c = 0; c < 4; ++c) {
        uint8_t* plane = planes.get() + c * n;
        for (size_t i = 0; i < n; ++i)
            plane[i] = p[i * 4 + kChannel[c]];
        // Each plane is delta-coded on its own, so no difference crosses from one channel into the
        // next.
        DeltaEncode(plane, n);
    }
    out.WriteU8(1);
    bool ok = out.IsOpen() && WriteCompressedBlock(*out.GetStream(), planes.get(), static_cast<uint32_t>(n * 4), 9);
    out.WriteU32(frame.GetWidth());
    out.WriteU32(frame.GetHeight());
    return ok;
}

// Kind 0 layout: the byte 0, then a u32 length that counts itself plus the JPEG, then the JPEG of
// the colour, then one compressed block of the delta-coded alpha plane. The alpha is read at byte
// i * 4 + 3, which relies on the IsPlain32 check WriteFrameSheet makes first.
bool EncodeJpegSheet(const CFrame& frame, CFileBuf& out, int32_t quality)
{
    out.WriteU8(0);
    int32_t at = out.Tell();
    out.WriteU32(0);
    if (!SaveFrameAsJpeg(frame, out, quality))
        return false;
    int32_t end = out.Tell();
    out.Seek(static_cast<uint32_t>(at));
    // end − at covers the 4 length bytes and the JPEG. A 1000-byte JPEG stores 1004, which Start
    // checks and then takes 4 from.
    out.WriteU32(static_cast<uint32_t>(end - at));
    // Moves back to the end, so the alpha block follows the JPEG instead of overwriting it.
    out.Seek(static_cast<uint32_t>(end));
    size_t n = static_cast<size_t>(frame.GetWidth()) * frame.GetHeight();
    HeapBytes alpha(static_cast<uint8_t*>(std::malloc(n + 1)));
    if (alpha == nullptr)
        return false;
    for (size_t i = 0; i < n; ++i)
        alpha[i] = frame.GetPixels()[i * 4 + 3];
    DeltaEncode(alpha.get(), n);
    return out.IsOpen() && WriteCompressedBlock(*out.GetStream(), alpha.get(), static_cast<uint32_t>(n), 9);
}

}  // namespace

// The lossless kind is always encoded; when lossless is false, the JPEG kind is encoded too. Each
// goes into its own memory file, and only the chosen one is copied into file. If any encoding
// fails, nothing reaches file.
bool CFrame::WriteFrameSheet(CFileBuf& file, int32_t quality, bool lossless) const
{
    if (!IsPlain32(*this))
        return false;
    CFileBuf kind1, kind0;
    if (!OpenMemoryFile(kind1) || !EncodeLossless(*this, kind1))
        return false;
    bool haveKind0 = false;
    if (!lossless) {
        if (!OpenMemoryFile(kind0) || !EncodeJpegSheet(*this, kind0, quality))
            return false;
        haveKind0 = true;
    }
    uint32_t size1 = static_cast<uint32_t>(kind1.GetSize());
    uint32_t size0 = haveKind0 ? static_cast<uint32_t>(kind0.GetSize()) : 0;
    // The JPEG sheet wins only when the lossless one is larger than (5 × size0 + 1000) × 20 / 95,
    // about 1.05 × size0 + 210 bytes. Example: a 10000-byte JPEG sheet gives 10736, so an
    // 11000-byte lossless sheet loses and a 10500-byte one is kept.
    CFileBuf& chosen = haveKind0 && size1 > (size0 * 5 + 1000) * 20 / 95 ? kind0 : kind1;
    uint32_t size = static_cast<uint32_t>(chosen.GetSize());
    HeapBytes bytes(static_cast<uint8_t*>(std::malloc(size + 1)));
    if (bytes == nullptr)
        return false;
    chosen.Seek(0);
    return chosen.Read(bytes.get(), size) == size && file.Write(bytes.get(), size) == size;
}

// With no row limit, the first Step reads the kind (and a lossless sheet whole), the second
// decodes every JPEG row and the third merges the alpha.
bool CFrame::ReadFrameSheet(CFileBuf& file)
{
    FrameSheetPixelSteps steps(*this, file);
    while (!steps.Step(UINT32_MAX)) {
    }
    return steps.Succeeded();
}

FrameSheetPixelSteps::FrameSheetPixelSteps(CFrame& frame, CFileBuf& file) : m_frame(frame), m_file(file) {}

FrameSheetPixelSteps::~FrameSheetPixelSteps() = default;

bool FrameSheetPixelSteps::Step(uint32_t rows)
{
    switch (m_stage) {
    case Stage::kStart:
        m_stage = Start() ? Stage::kRows : Stage::kDone;
        break;
    case Stage::kRows:
        // JpegRowDecoder::Step also answers true on failure; FinishWithAlpha then finds no pixels
        // to take and fails.
        if (m_colour->Step(rows))
            m_stage = Stage::kAlpha;
        break;
    case Stage::kAlpha:
        m_succeeded = FinishWithAlpha();
        m_colour.reset();
        m_jpeg = {};
        m_stage = Stage::kDone;
        break;
    case Stage::kDone:
        break;
    }
    return m_stage == Stage::kDone;
}

bool FrameSheetPixelSteps::Start()
{
    // The old pixels and palette go first, so a read that fails or is dropped part-way leaves the
    // frame without pixels.
    m_frame.FreePixels();
    m_frame.RemovePalette();
    uint8_t kind = 0;
    if (m_file.Read(&kind, 1) != 1)
        return false;
    // A lossless sheet is read whole here. Answering false sends Step straight to kDone, with the
    // result held in m_succeeded.
    if (kind == 1) {
        m_succeeded = ReadLossless();
        return false;
    }
    if (kind != 0)
        return false;
    m_colourAt = m_file.Tell();
    m_colourLength = m_file.ReadU32();
    const int32_t left = m_file.GetSize() - m_colourAt;
    // The length counts its own 4 bytes and must fit within what is left from m_colourAt. Example:
    // in a 100-byte file with the field at 50, it may be at most 50, so the JPEG is at most 46
    // bytes.
    if (m_colourAt < 0 || m_colourLength < 4 || left < 0 || m_colourLength > static_cast<uint32_t>(left))
        return false;
    const uint32_t length = m_colourLength - 4;
    // The decoder reads from m_jpeg across steps, and these bytes must outlive it.
    m_jpeg.resize(length);
    if (m_file.Read(m_jpeg.data(), length) != length)
        return false;
    m_colour = std::make_unique<JpegRowDecoder>(m_jpeg.data(), length);
    return true;
}

// The block must split into four equal planes, each width × height bytes, with each side from 1 to
// 65535.
bool FrameSheetPixelSteps::ReadLossless()
{
    uint32_t size = 0;
    HeapBytes planes(ReadCompressedBlock(*m_file.GetStream(), size));
    uint32_t w = m_file.ReadU32(), h = m_file.ReadU32();
    size_t n = static_cast<size_t>(size / 4);
    if (planes == nullptr || size % 4 != 0 || w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF ||
        static_cast<size_t>(w) * h != n)
        return false;
    auto* pixels = static_cast<uint8_t*>(std::malloc(n * 4));
    if (pixels == nullptr)
        return false;
    static const int kChannel[4] = {2, 1, 0, 3};
    for (int c = 0; c < 4; ++c) {
        uint8_t* plane = planes.get() + c * n;
        DeltaDecode(plane, n);
        for (size_t i = 0; i < n; ++i)
            pixels[i * 4 + kChannel[c]] = plane[i];
    }
    m_frame.AdoptPixels(pixels, w, h, 32);
    return true;
}

bool FrameSheetPixelSteps::FinishWithAlpha()
{
    DecodedJpeg colour = m_colour->Take();
    if (colour.pixels == nullptr)
        return false;
    HeapBytes colourBytes(colour.pixels);
    // Seeks past the JPEG by its stored length, because the decoder read its copy in m_jpeg and
    // not the file.
    m_file.Seek(static_cast<uint32_t>(m_colourAt) + m_colourLength);
    uint32_t alphaSize = 0;
    HeapBytes alpha(ReadCompressedBlock(*m_file.GetStream(), alphaSize));
    size_t n = static_cast<size_t>(colour.width) * colour.height;
    if (alpha == nullptr || alphaSize != n)
        return false;
    DeltaDecode(alpha.get(), n);
    auto* pixels = static_cast<uint8_t*>(std::malloc(n * 4));
    if (pixels == nullptr)
        return false;
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(pixels + i * 4, colourBytes.get() + i * 3, 3);
        pixels[i * 4 + 3] = alpha[i];
    }
    m_frame.AdoptPixels(pixels, colour.width, colour.height, 32);
    return true;
}
