// Graphics loading and copying speeds: compiled frames against sheet rebuilds, JPEG glue against bare
// libjpeg on the same stream, and a cursor-sized dirty copy against a full copy of a 1024 x 768 surface.
#include <benchmark/benchmark.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/ImageFormats/JpegCodec.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"

namespace {

// Rows are addressed as w x 4 bytes. Byte 0 is x and byte 1 is 2y, both wrapping at 256. Byte 2 is
// a ring pattern between 28 and 228. Byte 3 is a disc: at w = 256 it is 255 within radius 102.4,
// 128 out to 116.4, and 0 beyond.
void Paint(CFrame& frame, uint32_t w, uint32_t h)
{
    frame.Create(w, h, 32);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = frame.GetPixels() + (static_cast<size_t>(y) * w + x) * 4;
            double d = std::hypot(x - w / 2.0, y - h / 2.0);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y * 2);
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(d / 9));
            p[3] = d < w / 2.5 ? 255 : (d < w / 2.2 ? 128 : 0);
        }
}

// Rewinds first so the whole file is read whatever its current position; the length comes from
// GetSize.
std::vector<uint8_t> Bytes(CFileBuf& file)
{
    std::vector<uint8_t> out(static_cast<size_t>(file.GetSize()));
    file.Seek(0);
    file.Read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

// The bytes go into a fresh memory file, which is rewound so the read starts at its first byte.
// The read's result is only kept from being optimised away, so a failed load does not stop the
// benchmark.
void LoadFrom(CFrame& frame, const std::vector<uint8_t>& bytes, bool sheet)
{
    CFileBuf file;
    (void)OpenMemoryFile(file);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0);
    bool ok = sheet ? frame.ReadFrameSheet(file) : frame.ReadFrameFile(file);
    benchmark::DoNotOptimize(ok);
}

// Both streams come from one 256 x 256 picture at display depth 16. The sheet is written before
// the filter chain runs and the compiled frame after it, and that chain is the work
// BM_RebuildFromSheet repeats on every load.
struct Prepared {
    std::vector<uint8_t> sheet, compiled;
    Prepared()
    {
        SetDisplayBitDepth(16);
        CFrame frame;
        Paint(frame, 256, 256);
        CFileBuf s;
        (void)OpenMemoryFile(s);
        (void)frame.WriteFrameSheet(s, 65, true);
        sheet = Bytes(s);
        LoadFilterChain chain;
        (void)chain.Add(12);
        (void)chain.Add(8);
        (void)chain.Apply(frame);
        CFileBuf c;
        (void)OpenMemoryFile(c);
        (void)frame.WriteFrameFile(c);
        compiled = Bytes(c);
    }
};

const Prepared& Data()
{
    // Built once, on first use, and shared by both load benchmarks.
    static Prepared p;
    return p;
}

void BM_CompiledFrm16Load(benchmark::State& state)
{
    for (auto _ : state) {
        CFrame frame;
        LoadFrom(frame, Data().compiled, false);
    }
}
BENCHMARK(BM_CompiledFrm16Load);

void BM_RebuildFromSheet(benchmark::State& state)
{
    for (auto _ : state) {
        CFrame frame;
        LoadFrom(frame, Data().sheet, true);
        LoadFilterChain chain;
        (void)chain.Add(12);
        (void)chain.Add(8);
        (void)chain.Apply(frame);
    }
}
BENCHMARK(BM_RebuildFromSheet);

std::vector<uint8_t> JpegStream()
{
    CFrame frame;
    Paint(frame, 512, 512);
    CFileBuf file;
    (void)OpenMemoryFile(file);
    (void)SaveFrameAsJpeg(frame, file, 85);
    return Bytes(file);
}

void BM_JpegDecodeGlue(benchmark::State& state)
{
    static std::vector<uint8_t> stream = JpegStream();
    for (auto _ : state) {
        // The decoded pixels belong to the caller and are freed each iteration, so their
        // allocation is timed, as the bare decoder's vector is.
        DecodedJpeg out = DecodeJpegMemory(stream.data(), stream.size());
        benchmark::DoNotOptimize(out.pixels);
        std::free(out.pixels);
    }
}
BENCHMARK(BM_JpegDecodeGlue);

// What libjpeg's own command-line decoder does for the same stream: memory source, RGB rows.
void BM_JpegDecodeBareLibjpeg(benchmark::State& state)
{
    static std::vector<uint8_t> stream = JpegStream();
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, stream.data(), stream.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // Three bytes per pixel for RGB rows. For this 512 x 512 stream that is 786,432 bytes.
        std::vector<uint8_t> pixels(static_cast<size_t>(info.output_width) * info.output_height * 3);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 3;
            // Reads one scanline per call, written at byte offset output_scanline x width x 3.
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_JpegDecodeBareLibjpeg);

void BM_DirtyCopyCursorOnly(benchmark::State& state)
{
    CDirtyRectFrame surface;
    surface.SetBufferCount(1);
    surface.Create(1024, 768, 16);
    CFrame target, cursor;
    target.Create(1024, 768, 32);
    cursor.Create(24, 24, 16);
    CColour white(255, 255, 255, 255);
    cursor.Fill(white);
    // An untimed copy and Clear come first, so the timed loop starts from the same state each of
    // its iterations leaves behind.
    surface.BlitDirtyTo(target, 0, 0, &NormalRegistry::Instance());
    surface.Clear();
    int32_t x = 100;
    for (auto _ : state) {
        // The cursor moves 7 pixels a frame and wraps below 900, so its 24-pixel width stays
        // inside the 1024-pixel surface.
        x = (x + 7) % 900;
        surface.DrawFrame(&cursor, x, 300, &NormalRegistry::Instance());
        surface.BlitDirtyTo(target, 0, 0, &NormalRegistry::Instance());
        surface.Clear();
    }
    // The share of the surface one such frame copies (its runs and the last copy's), beside the time.
    surface.DrawFrame(&cursor, (x + 7) % 900, 300, &NormalRegistry::Instance());
    double copied = 0;
    for (const Rect& r : surface.CollectDirtyRects(target, 0, 0))
        copied += static_cast<double>(r.x2 - r.x1) * (r.y2 - r.y1);
    // Sums the rectangles' area over the 786,432 surface pixels. A single 24 x 24 rectangle would
    // give 576 / 786,432, about 0.07 percent.
    state.counters["surface_share"] = copied / (1024.0 * 768.0);
}
BENCHMARK(BM_DirtyCopyCursorOnly);

// Copies the whole 16-bit surface into the 32-bit target each iteration, as the baseline for the
// dirty copy.
void BM_FullCopy1024x768(benchmark::State& state)
{
    CFrame surface, target;
    surface.Create(1024, 768, 16);
    target.Create(1024, 768, 32);
    for (auto _ : state)
        benchmark::DoNotOptimize(target.DrawFrame(&surface, 0, 0, &NormalRegistry::Instance()));
}
BENCHMARK(BM_FullCopy1024x768);

}  // namespace

BENCHMARK_MAIN();
