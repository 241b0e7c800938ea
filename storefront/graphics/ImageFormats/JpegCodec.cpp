// The library's glue around libjpeg: memory source, file destination, non-local error exit, frames.
#include "storefront/graphics/ImageFormats/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CFrame.h"

namespace {

// The size of the destination's output chunks, and of the source buffer, which only ever holds the
// two-byte end marker.
constexpr size_t kBufferSize = 4096;
// Decoded pictures larger than this are refused rather than allocated.
constexpr size_t kMaxDecodedBytes = size_t{256} << 20;

// Counters kept across every decode since start-up, read through GetJpegWarningCount and
// GetJpegEndOfFileWarningCount.
uint32_t s_warnings = 0;
uint32_t s_endOfFileWarnings = 0;

// manager comes first so the pointer libjpeg holds in info->err can be cast back to the whole
// record to reach jump.
struct ErrorRecord {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg calls this on a fatal error and expects it not to return. It jumps to the setjmp armed
// last, in StartDecode, DecodeRows or EncodeWith, which cleans up and answers false.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::longjmp(reinterpret_cast<ErrorRecord*>(info->err)->jump, 1);
}

// Messages go to the log: a modal box in the middle of a frame would stall the game.
void OutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::fprintf(stderr, "JPEG Error: %s\n", text);
}

// As libjpeg's own: a damaged stream can raise the same warning for every block, so only the first
// warning of an image is shown (all are counted).
void EmitMessage(j_common_ptr info, int level)
{
    // Only warnings (negative levels) are counted and may be shown; trace messages at level 0 and
    // above are dropped.
    if (level < 0) {
        ++s_warnings;
        if (info->err->num_warnings == 0 || info->err->trace_level >= 3) info->err->output_message(info);
        ++info->err->num_warnings;
    }
}

void SetUpErrors(ErrorRecord& record)
{
    // jpeg_std_error fills in libjpeg's default handlers first; the three assignments then replace
    // exit, output and emission.
    jpeg_std_error(&record.manager);
    record.manager.error_exit = ErrorExit;
    record.manager.output_message = OutputMessage;
    record.manager.emit_message = EmitMessage;
}

// pub comes first so info->src can be cast back to the whole record.
struct MemorySource {
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t length;
    size_t position;
    JOCTET* buffer;
    bool startOfFile;
};

void InitSource(j_decompress_ptr info) { reinterpret_cast<MemorySource*>(info->src)->startOfFile = true; }

// The first call hands libjpeg everything left in one piece. A later call past the end inserts an
// end-of-image marker, so a cut-short stream still ends, and counts an end-of-file warning. A
// stream with no bytes at all is fatal instead: length 0 fails on the first call.
boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* src = reinterpret_cast<MemorySource*>(info->src);
    size_t n;
    if (src->position >= src->length) {
        if (src->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        ++s_endOfFileWarnings;
        WARNMS(info, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
        src->pub.next_input_byte = src->buffer;
    } else {
        // The whole stream is already in memory: it is handed over in place, not copied in pieces.
        n = src->length - src->position;
        src->pub.next_input_byte = src->data + src->position;
        src->position += n;
    }
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

// A skip longer than what is buffered refills. All data was handed over on the first fill, so each
// later refill gives the two-byte marker, and the rest of the skip is used up two bytes at a time.
void SkipInputData(j_decompress_ptr info, long n)
{
    auto* src = reinterpret_cast<MemorySource*>(info->src);
    if (n <= 0)
        return;
    while (static_cast<size_t>(n) > src->pub.bytes_in_buffer) {
        n -= static_cast<long>(src->pub.bytes_in_buffer);
        (void)FillInputBuffer(info);
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= static_cast<size_t>(n);
}

void TermSource(j_decompress_ptr) {}

void UseMemorySource(j_decompress_ptr info, const uint8_t* data, size_t length)
{
    // The record and its buffer come from libjpeg's permanent pool, which is freed with the
    // decompressor, and are reused if a source is already set. The fields below are reset on every
    // call.
    if (info->src == nullptr) {
        auto* src = static_cast<MemorySource*>(
            info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(MemorySource)));
        src->buffer = static_cast<JOCTET*>(
            info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kBufferSize));
        info->src = &src->pub;
    }
    auto* src = reinterpret_cast<MemorySource*>(info->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    src->data = data;
    src->length = length;
    src->position = 0;
    src->startOfFile = true;
}

struct FileDestination {
    jpeg_destination_mgr pub;
    CFileBuf* file;
    JOCTET* buffer;
};

void InitDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<FileDestination*>(info->dest);
    // The image pool is freed by libjpeg when the image is finished.
    dest->buffer = static_cast<JOCTET*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kBufferSize));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
}

// libjpeg calls this only when the buffer is full, so all 4096 bytes are written. A short write
// raises a fatal error through ErrorExit.
boolean EmptyOutputBuffer(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<FileDestination*>(info->dest);
    if (dest->file->Write(dest->buffer, kBufferSize) != kBufferSize)
        ERREXIT(info, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

// Flushes the part-filled remainder. Example: 10000 bytes of JPEG go out as 4096, 4096 and finally
// 1808.
void TermDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<FileDestination*>(info->dest);
    uint32_t n = static_cast<uint32_t>(kBufferSize - dest->pub.free_in_buffer);
    if (n != 0 && dest->file->Write(dest->buffer, n) != n)
        ERREXIT(info, JERR_FILE_WRITE);
}

// The buffer is left null here and allocated only by InitDestination when compression starts.
void UseFileDestination(j_compress_ptr info, CFileBuf& file)
{
    auto* dest = static_cast<FileDestination*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(FileDestination)));
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    dest->file = &file;
    dest->buffer = nullptr;
    info->dest = &dest->pub;
}

// Everything the jump may skip over lives in this plain record, set up before setjmp: no object
// with a destructor sits between the jump and its target. It stays put between the bands, so a
// decode may be taken a few rows at a time.
struct DecodeState {
    jpeg_decompress_struct info;
    ErrorRecord errors;
    // volatile so that, after a longjmp, these hold the values last stored.
    uint8_t* volatile pixels;
    volatile bool created;
};

// Can run more than once: clearing created and pixels makes a second call, from the error path and
// then the destructor, do nothing.
void EndDecode(DecodeState& s)
{
    if (s.created)
        jpeg_destroy_decompress(&s.info);
    s.created = false;
    std::free(s.pixels);
    s.pixels = nullptr;
}

bool StartDecode(DecodeState& s, const uint8_t* data, size_t length)
{
    // A fatal error in create, header or start lands here; everything is released and false is
    // returned.
    if (setjmp(s.errors.jump)) {
        EndDecode(s);
        return false;
    }
    jpeg_create_decompress(&s.info);
    s.created = true;
    UseMemorySource(&s.info, data, length);
    jpeg_read_header(&s.info, TRUE);
    // Greyscale is widened to grey true colour by libjpeg itself; four-channel pictures are refused.
    if (s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK) {
        EndDecode(s);
        return false;
    }
    // libjpeg-turbo writes blue, green, red itself, straight into the picture's rows.
    s.info.out_color_space = JCS_EXT_BGR;
    // Output width, height and component count are known only after jpeg_start_decompress, so the
    // size checks come after it.
    jpeg_start_decompress(&s.info);
    size_t w = s.info.output_width, h = s.info.output_height;
    // Example: 10000 × 10000 × 3 = 300,000,000 bytes exceeds the 268,435,456-byte limit and is
    // refused; 8192 × 8192 × 3 = 201,326,592 fits.
    if (s.info.output_components != 3 || w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF ||
        w * h * 3 > kMaxDecodedBytes) {
        EndDecode(s);
        return false;
    }
    s.pixels = static_cast<uint8_t*>(std::malloc(w * h * 3));
    if (s.pixels == nullptr) {
        EndDecode(s);
        return false;
    }
    return true;
}

// Up to `rows` more rows; the stream's end read once the last is in. False (everything freed) on
// an error.
bool DecodeRows(DecodeState& s, uint32_t rows)
{
    // Re-armed on every call, because the jump buffer set in StartDecode is no longer valid once
    // that function has returned.
    if (setjmp(s.errors.jump)) {
        EndDecode(s);
        return false;
    }
    const size_t w = s.info.output_width;
    for (uint32_t n = 0; n < rows && s.info.output_scanline < s.info.output_height; ++n) {
        // Each row is written straight into its place in the packed picture, w × 3 bytes per row.
        JSAMPROW row = s.pixels + static_cast<size_t>(s.info.output_scanline) * w * 3;
        jpeg_read_scanlines(&s.info, &row, 1);
    }
    // After the last row the decompressor is finished and destroyed but the pixels are kept.
    // created false with pixels present is what IsWhole takes as a whole picture.
    if (s.info.output_scanline == s.info.output_height) {
        jpeg_finish_decompress(&s.info);
        jpeg_destroy_decompress(&s.info);
        s.created = false;
    }
    return true;
}

struct EncodeState {
    jpeg_compress_struct info;
    ErrorRecord errors;
};

bool EncodeWith(EncodeState& s, CFileBuf& file, const uint8_t* pixels, uint32_t width, uint32_t height,
                int32_t quality)
{
    if (setjmp(s.errors.jump)) {
        jpeg_destroy_compress(&s.info);
        return false;
    }
    jpeg_create_compress(&s.info);
    UseFileDestination(&s.info, file);
    s.info.image_width = width;
    s.info.image_height = height;
    s.info.input_components = 3;
    s.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.info);
    jpeg_set_quality(&s.info, quality, TRUE);
    jpeg_start_compress(&s.info, TRUE);
    // Rows go in one at a time from the packed buffer; the const_cast is only for libjpeg's
    // non-const row type.
    while (s.info.next_scanline < s.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(s.info.next_scanline) * width * 3);
        jpeg_write_scanlines(&s.info, &row, 1);
    }
    jpeg_finish_compress(&s.info);
    jpeg_destroy_compress(&s.info);
    return true;
}

}  // namespace

uint32_t GetJpegWarningCount() { return s_warnings; }
uint32_t GetJpegEndOfFileWarningCount() { return s_endOfFileWarnings; }

// Reads from the current position to the end; length is what Read returned, which can be short.
// The extra byte keeps the allocation above zero. A position at or past the end gives null.
uint8_t* ReadWholeStream(CFileBuf& file, uint32_t& length)
{
    length = 0;
    int32_t size = file.GetSize(), at = file.Tell();
    if (size <= 0 || at < 0 || at >= size)
        return nullptr;
    uint32_t n = static_cast<uint32_t>(size - at);
    auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n) + 1));
    if (data == nullptr)
        return nullptr;
    length = file.Read(data, n);
    return data;
}

struct JpegRowDecoder::State : DecodeState {};

JpegRowDecoder::JpegRowDecoder(const uint8_t* data, size_t length)
{
    static const uint8_t kEmpty = 0;
    // calloc zeroes the state, so pixels is null and created false before StartDecode. The error
    // manager is wired in before any libjpeg call.
    m_state = static_cast<State*>(std::calloc(1, sizeof(State)));
    if (m_state != nullptr) {
        SetUpErrors(m_state->errors);
        m_state->info.err = &m_state->errors.manager;
    }
    // Null data is replaced by a one-byte dummy with length 0, so the source reports an empty
    // stream through the usual error path.
    m_failed = m_state == nullptr ||
               !StartDecode(*m_state, data != nullptr ? data : &kEmpty, data != nullptr ? length : 0);
}

JpegRowDecoder::~JpegRowDecoder()
{
    if (m_state != nullptr)
        EndDecode(*m_state);
    std::free(m_state);
}

bool JpegRowDecoder::Step(uint32_t rows)
{
    // There is nothing to do once failed, never started or already whole; answering true ends the
    // caller's loop in each case.
    if (m_failed || m_state->pixels == nullptr || !m_state->created)
        return true;
    m_failed = !DecodeRows(*m_state, rows);
    return m_failed || IsWhole();
}

bool JpegRowDecoder::IsWhole() const
{
    return !m_failed && m_state->pixels != nullptr && !m_state->created;
}

DecodedJpeg JpegRowDecoder::Take()
{
    DecodedJpeg out;
    if (!IsWhole())
        return out;
    // Ownership passes to the caller. Setting m_failed makes later Take and Step calls do nothing
    // and leaves the destructor nothing to free.
    out.pixels = m_state->pixels;
    out.width = m_state->info.output_width;
    out.height = m_state->info.output_height;
    m_state->pixels = nullptr;
    m_failed = true;
    return out;
}

DecodedJpeg DecodeJpegMemory(const uint8_t* data, size_t length)
{
    JpegRowDecoder decoder(data, length);
    (void)decoder.Step(UINT32_MAX);
    return decoder.Take();
}

DecodedJpeg DecodeJpeg(CFileBuf& file)
{
    uint32_t length = 0;
    uint8_t* data = ReadWholeStream(file, length);
    DecodedJpeg out = DecodeJpegMemory(data, length);
    // The decoder keeps no pointer past DecodeJpegMemory, so the stream can be freed here.
    std::free(data);
    return out;
}

bool LoadJpegIntoFrame(CFrame& frame, CFileBuf& file)
{
    DecodedJpeg decoded = DecodeJpeg(file);
    if (decoded.pixels == nullptr)
        return false;
    // The frame is handed the blue, green, red pixels at 24 bits per pixel.
    frame.AdoptPixels(decoded.pixels, decoded.width, decoded.height, 24);
    return true;
}

bool EncodeJpeg(CFileBuf& file, const uint8_t* pixels, uint32_t width, uint32_t height, int32_t quality)
{
    if (pixels == nullptr || width == 0 || height == 0)
        return false;
    // The state, holding the jmp_buf and the libjpeg struct, is set up on the heap before
    // EncodeWith arms its setjmp.
    auto* state = static_cast<EncodeState*>(std::calloc(1, sizeof(EncodeState)));
    if (state == nullptr)
        return false;
    SetUpErrors(state->errors);
    state->info.err = &state->errors.manager;
    bool ok = EncodeWith(*state, file, pixels, width, height, quality);
    std::free(state);
    return ok;
}

bool SaveFrameAsJpeg(const CFrame& frame, CFileBuf& file, int32_t quality)
{
    uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    if (frame.GetPixels() == nullptr || w == 0 || h == 0)
        return false;
    size_t n = static_cast<size_t>(w) * h;
    auto* rgb = static_cast<uint8_t*>(std::malloc(n * 3));
    if (rgb == nullptr)
        return false;
    const CFrame* source = &frame;
    CFrame temporary;
    // Packed, plain 24-bit pixels are used as they are; anything else is blitted into a temporary
    // 24-bit frame first.
    bool direct = frame.GetPitch() == w && (frame.GetFormat() & PixelFormat::kFlagMask) == 0 &&
                  frame.GetBitsPerPixel() == 24;
    if (!direct) {
        temporary.Create(w, h, 24);
        Rect from, to{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
        frame.GetRect(from);
        if (temporary.GetPixels() == nullptr || !temporary.Blit(&frame, from, to, &NormalRegistry::Instance())) {
            std::free(rgb);
            return false;
        }
        source = &temporary;
    }
    const uint8_t* p = source->GetPixels();
    // Swaps each pixel's first and third bytes, turning the frame's blue, green, red into the red,
    // green, blue that EncodeJpeg takes.
    for (size_t i = 0; i < n; ++i) {
        rgb[i * 3] = p[i * 3 + 2];
        rgb[i * 3 + 1] = p[i * 3 + 1];
        rgb[i * 3 + 2] = p[i * 3];
    }
    bool ok = EncodeJpeg(file, rgb, w, h, quality);
    std::free(rgb);
    return ok;
}
