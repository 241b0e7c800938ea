// Side-by-side pixel speed at 1024 x 768 on one core: the engine's normal and additive blends, the
// storefront's 5-6-5 converters, run-length sprite copy and half-alpha 5-6-5 blend, and one whole game
// frame, each beside pixman and SDL2 on the same data. After the runs it prints one table row per
// routine with megapixels per second (or milliseconds) and ours / best. Run with
// --benchmark_repetitions=3 for medians of three.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchPixels.h"
#include "RunLengthDisc.h"
#include "SdlRunLength.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"
#include "storefront/graphics/CFrame.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int64_t kPixels = int64_t(kW) * kH;
constexpr int kSpriteSize = 64;
constexpr int kSprites = 200;
constexpr uint32_t kDisc = 256;

// Sprite-like alpha: runs of clear and opaque pixels (8 to 72 long) joined by one or two edge pixels.
std::vector<uint32_t> RunAlphaPixels(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    bool opaque = false;
    int left = 0;
    for (uint32_t& p : out) {
        if (left == 0) {
            opaque = !opaque;
            left = 8 + static_cast<int>(rng() % 64);
        }
        uint32_t a = opaque ? 255 : 0;
        if (left <= 2)
            a = 60 + rng() % 140;
        --left;
        p = (rng() & 0x00FFFFFFu) | (a << 24);
    }
    return out;
}

// A 64 x 64 disc with a soft rim: what a game sprite's alpha looks like.
std::vector<uint32_t> DiscSprite(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(static_cast<size_t>(kSpriteSize) * kSpriteSize);
    const float c = kSpriteSize / 2.0f, r = kSpriteSize / 2.0f - 2;
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
            const uint32_t a = d <= r - 2 ? 255 : d <= r ? static_cast<uint32_t>(255 * (r - d) / 2) : 0;
            out[static_cast<size_t>(y) * kSpriteSize + x] = (rng() & 0x00FFFFFFu) | (a << 24);
        }
    return out;
}

struct SpritePlace {
    int x, y;
};

std::vector<SpritePlace> SpritePlaces()
{
    std::mt19937 rng(77);
    std::vector<SpritePlace> out(kSprites);
    for (SpritePlace& p : out)
        p = {static_cast<int>(rng() % (kW - kSpriteSize)), static_cast<int>(rng() % (kH - kSpriteSize))};
    return out;
}

// ---- the engine's blends ----

void OursBlend(benchmark::State& state, RasterRoutine r, const std::vector<uint32_t>& src)
{
    std::vector<uint32_t> dst = RandomPixels(kW, kH, 2);
    RasterContext ctx;
    ctx.surfaceWidth = kW;
    ctx.surfaceHeight = kH;
    for (auto _ : state) {
        r(ctx, src.data(), dst.data(), kW, kH, kW, kW);
        benchmark::DoNotOptimize(dst.data());
    }
    CountPixels(state, kPixels);
}

// maskAlpha below 0xFFFF composites through a solid mask: a multiply per channel before the operator.
void PixmanBlend(benchmark::State& state, pixman_op_t op, std::vector<uint32_t> src, uint16_t maskAlpha = 0xFFFF)
{
    std::vector<uint32_t> dst = RandomPixels(kW, kH, 2);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dst.data(), kW * 4);
    const pixman_color_t grey{maskAlpha, maskAlpha, maskAlpha, maskAlpha};
    pixman_image_t* m = maskAlpha == 0xFFFF ? nullptr : pixman_image_create_solid_fill(&grey);
    for (auto _ : state) {
        pixman_image_composite32(op, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.data());
    }
    if (m != nullptr)
        pixman_image_unref(m);
    pixman_image_unref(s);
    pixman_image_unref(d);
    CountPixels(state, kPixels);
}

SDL_Surface* SurfaceOf(const std::vector<uint32_t>& px, int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, px.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    return s;
}

void SdlBlend(benchmark::State& state, SDL_BlendMode mode, const std::vector<uint32_t>& src)
{
    SDL_Surface* s = SurfaceOf(src, kW, kH);
    SDL_Surface* d = SurfaceOf(RandomPixels(kW, kH, 2), kW, kH);
    SDL_SetSurfaceBlendMode(s, mode);
    for (auto _ : state) {
        SDL_BlitSurface(s, nullptr, d, nullptr);
        benchmark::DoNotOptimize(d->pixels);
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
    CountPixels(state, kPixels);
}

const std::vector<uint32_t>& RandomAlpha()
{
    static const std::vector<uint32_t> px = RandomPixels(kW, kH, 1);
    return px;
}

const std::vector<uint32_t>& RunAlpha()
{
    static const std::vector<uint32_t> px = RunAlphaPixels(kW, kH, 3);
    return px;
}

void BM_OursNormal(benchmark::State& s) { OursBlend(s, raster::normal, RandomAlpha()); }
void BM_OursNormalPlain(benchmark::State& s) { OursBlend(s, raster::normalPlain, RandomAlpha()); }
void BM_PixmanOver(benchmark::State& s) { PixmanBlend(s, PIXMAN_OP_OVER, RandomAlpha()); }
void BM_SdlBlend(benchmark::State& s) { SdlBlend(s, SDL_BLENDMODE_BLEND, RandomAlpha()); }
void BM_OursNormalRuns(benchmark::State& s) { OursBlend(s, raster::normal, RunAlpha()); }
void BM_PixmanOverRuns(benchmark::State& s) { PixmanBlend(s, PIXMAN_OP_OVER, RunAlpha()); }
void BM_SdlBlendRuns(benchmark::State& s) { SdlBlend(s, SDL_BLENDMODE_BLEND, RunAlpha()); }
void BM_OursAdd(benchmark::State& s) { OursBlend(s, raster::add, RandomAlpha()); }
void BM_OursAddPlain(benchmark::State& s) { OursBlend(s, raster::addPlain, RandomAlpha()); }
void BM_PixmanAdd(benchmark::State& s) { PixmanBlend(s, PIXMAN_OP_ADD, RandomAlpha()); }
// Like for like: ours multiplies every channel by its weight before adding; so does ADD through a mask.
void BM_PixmanAddMasked(benchmark::State& s) { PixmanBlend(s, PIXMAN_OP_ADD, RandomAlpha(), 0xF000); }
void BM_SdlAdd(benchmark::State& s) { SdlBlend(s, SDL_BLENDMODE_ADD, RandomAlpha()); }

// ---- the storefront's 5-6-5 routines ----

void OursConvert(benchmark::State& state, uint32_t destBits)
{
    CFrame source, dest;
    source.Create(kW, kH, 16);
    dest.Create(kW, kH, destBits);
    RandomiseFrame(source, 1);
    NormalRegistry& normal = NormalRegistry::Instance();
    for (auto _ : state) {
        dest.DrawFrame(&source, 0, 0, &normal);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, kPixels);
}

void PixmanConvert(benchmark::State& state, pixman_format_code_t destFormat, int destBytes)
{
    CFrame source;
    source.Create(kW, kH, 16);
    RandomiseFrame(source, 1);
    std::vector<uint32_t> dest(static_cast<size_t>(kW) * kH * destBytes / 4 + 1);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(source.GetPixels()),
                                                 kW * 2);
    pixman_image_t* d = pixman_image_create_bits(destFormat, kW, kH, dest.data(), kW * destBytes);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dest.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    CountPixels(state, kPixels);
}

void SdlConvert(benchmark::State& state, Uint32 destFormat, int destBytes)
{
    CFrame source;
    source.Create(kW, kH, 16);
    RandomiseFrame(source, 1);
    std::vector<uint8_t> dest(static_cast<size_t>(kW) * kH * destBytes);
    for (auto _ : state) {
        SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_RGB565, source.GetPixels(), kW * 2, destFormat, dest.data(),
                          kW * destBytes);
        benchmark::DoNotOptimize(dest.data());
    }
    CountPixels(state, kPixels);
}

void BM_Ours565To32(benchmark::State& s) { OursConvert(s, 32); }
void BM_Pixman565To32(benchmark::State& s) { PixmanConvert(s, PIXMAN_a8r8g8b8, 4); }
void BM_Sdl565To32(benchmark::State& s) { SdlConvert(s, SDL_PIXELFORMAT_ARGB8888, 4); }
void BM_Ours565To24(benchmark::State& s) { OursConvert(s, 24); }
void BM_Sdl565To24(benchmark::State& s) { SdlConvert(s, SDL_PIXELFORMAT_BGR24, 3); }

// The run-length disc tiled over the frame (12 copies), through our registry at the given alpha.
void OursDisc(benchmark::State& state, float alpha, float rim = 3)
{
    const RunLengthDisc s = MakeRunLengthDisc(kDisc, rim);
    NormalRegistry registry;
    registry.SetAlpha(alpha);
    CFrame sprite, dest;
    if (!BindRunLengthDisc(sprite, s, kDisc, rim > 0)) {
        state.SkipWithError("sprite rows rejected");
        return;
    }
    dest.Create(kW, kH, 16);
    RandomiseFrame(dest, 2);
    for (auto _ : state) {
        for (uint32_t y = 0; y + kDisc <= uint32_t(kH); y += kDisc)
            for (uint32_t x = 0; x + kDisc <= uint32_t(kW); x += kDisc)
                dest.DrawFrame(&sprite, x, y, &registry);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, kPixels);
}

void BM_OursRunLengthCopy(benchmark::State& s) { OursDisc(s, 1.0f); }
void BM_SdlRunLengthKeyed(benchmark::State& s) { SdlKeyedDiscTiles(s, kDisc, kW, kH, false); }
// Like for like: the rim blended on both sides (SDL's per-pixel-alpha RLE), or no rim on either.
void BM_SdlRunLengthAlpha(benchmark::State& s) { SdlAlphaDiscTiles(s, kDisc, kW, kH); }
void BM_OursRunLengthNoRim(benchmark::State& s) { OursDisc(s, 1.0f, 0); }
void BM_SdlRunLengthKeyedNoRim(benchmark::State& s) { SdlKeyedDiscTiles(s, kDisc, kW, kH, false, 0); }
void BM_OursRunLengthHalf(benchmark::State& s) { OursDisc(s, 0.5f); }
void BM_SdlRunLengthHalf(benchmark::State& s) { SdlKeyedDiscTiles(s, kDisc, kW, kH, true); }

// Plain 565 frames blended whole at alpha 0.5.
void BM_OursPlain565Half(benchmark::State& state)
{
    CFrame source, dest;
    source.Create(kW, kH, 16);
    dest.Create(kW, kH, 16);
    RandomiseFrame(source, 1);
    RandomiseFrame(dest, 2);
    NormalRegistry registry;
    registry.SetAlpha(0.5f);
    for (auto _ : state) {
        dest.DrawFrame(&source, 0, 0, &registry);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, kPixels);
}

void BM_PixmanPlain565Half(benchmark::State& state)
{
    std::vector<uint32_t> src = RandomPixels(kW / 2, kH, 1), dst = RandomPixels(kW / 2, kH, 2);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, src.data(), kW * 2);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, dst.data(), kW * 2);
    const pixman_color_t half{0x8080, 0x8080, 0x8080, 0x8080};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(mask);
    pixman_image_unref(s);
    pixman_image_unref(d);
    CountPixels(state, kPixels);
}

void BM_SdlPlain565Half(benchmark::State& state)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    std::mt19937 rng(1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW * 2; ++x) {
            static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<uint8_t>(rng());
            static_cast<uint8_t*>(d->pixels)[y * d->pitch + x] = static_cast<uint8_t>(rng());
        }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(s, 128);
    for (auto _ : state) {
        SDL_BlitSurface(s, nullptr, d, nullptr);
        benchmark::DoNotOptimize(d->pixels);
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
    CountPixels(state, kPixels);
}

// ---- one game frame: clear, 200 alpha sprites of 64 x 64, present (copy to the screen's buffer) ----

void BM_OursFrame(benchmark::State& state)
{
    const std::vector<uint32_t> sprite = DiscSprite(4);
    const std::vector<SpritePlace> places = SpritePlaces();
    std::vector<uint32_t> frame(kPixels), screen(kPixels);
    RasterContext ctx;
    ctx.surfaceWidth = kW;
    ctx.surfaceHeight = kH;
    for (auto _ : state) {
        std::memset(frame.data(), 0, frame.size() * 4);
        for (const SpritePlace& p : places) {
            ctx.dstX = p.x;
            ctx.dstY = p.y;
            raster::normal(ctx, sprite.data(), frame.data() + static_cast<size_t>(p.y) * kW + p.x, kSpriteSize,
                           kSpriteSize, kSpriteSize, kW);
        }
        std::memcpy(screen.data(), frame.data(), frame.size() * 4);
        benchmark::DoNotOptimize(screen.data());
    }
}

void BM_PixmanFrame(benchmark::State& state)
{
    std::vector<uint32_t> sprite = DiscSprite(4);
    const std::vector<SpritePlace> places = SpritePlaces();
    std::vector<uint32_t> frame(kPixels), screen(kPixels);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize, sprite.data(), kSpriteSize * 4);
    pixman_image_t* f = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, frame.data(), kW * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, screen.data(), kW * 4);
    for (auto _ : state) {
        pixman_fill(frame.data(), kW, 32, 0, 0, kW, kH, 0);
        for (const SpritePlace& p : places)
            pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, f, 0, 0, 0, 0, p.x, p.y, kSpriteSize, kSpriteSize);
        pixman_image_composite32(PIXMAN_OP_SRC, f, nullptr, out, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(screen.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(f);
    pixman_image_unref(out);
}

void BM_SdlFrame(benchmark::State& state)
{
    const std::vector<SpritePlace> places = SpritePlaces();
    SDL_Surface* s = SurfaceOf(DiscSprite(4), kSpriteSize, kSpriteSize);
    SDL_Surface* f = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceBlendMode(f, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        SDL_FillRect(f, nullptr, 0);
        for (const SpritePlace& p : places) {
            SDL_Rect at{p.x, p.y, kSpriteSize, kSpriteSize};
            SDL_BlitSurface(s, nullptr, f, &at);
        }
        SDL_BlitSurface(f, nullptr, out, nullptr);
        benchmark::DoNotOptimize(out->pixels);
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(f);
    SDL_FreeSurface(out);
}

// ---- the table ----

// Keeps every run's rate (or time) by benchmark name, so the table can take medians afterwards.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            auto it = r.counters.find("MP/s");
            if (it != r.counters.end())
                rates[name].push_back(it->second.value);
            else
                millis[name].push_back(r.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double Rate(const std::string& n) const { auto it = rates.find(n); return it == rates.end() ? 0.0 : Median(it->second); }
    double Millis(const std::string& n) const { auto it = millis.find(n); return it == millis.end() ? 0.0 : Median(it->second); }

private:
    std::map<std::string, std::vector<double>> rates;
    std::map<std::string, std::vector<double>> millis;
};

void PrintRateRow(const Collector& c, const char* label, const char* ours, const char* pixman, const char* sdl)
{
    const double o = c.Rate(ours), p = pixman ? c.Rate(pixman) : 0.0, s = sdl ? c.Rate(sdl) : 0.0;
    const double best = std::max(p, s);
    char pt[32] = "-", st[32] = "-";
    if (pixman)
        std::snprintf(pt, sizeof pt, "%.0f", p);
    if (sdl)
        std::snprintf(st, sizeof st, "%.0f", s);
    std::printf("| %-52s | %7.0f | %7s | %7s | %5.2f |\n", label, o, pt, st, best > 0 ? o / best : 0.0);
}

void PrintTable(const Collector& c)
{
    std::printf("\nmegapixels per second, 1024 x 768, one core; %s form of the engine blends%s\n",
                rasterForm() == RasterForm::Avx2 ? "AVX2" : rasterForm() == RasterForm::Sse2 ? "SSE2" : "plain",
                BlitUsesSimd() ? ", SIMD blit routines" : ", plain blit routines");
    std::printf("| %-52s | %7s | %7s | %7s | %5s |\n", "routine", "ours", "pixman", "SDL2", "ratio");
    std::printf("|%s|---------|---------|---------|-------|\n", std::string(54, '-').c_str());
    PrintRateRow(c, "engine normal alpha blend (random alpha)", "BM_OursNormal", "BM_PixmanOver", "BM_SdlBlend");
    PrintRateRow(c, "  plain form", "BM_OursNormalPlain", "BM_PixmanOver", "BM_SdlBlend");
    PrintRateRow(c, "same, sprite-like alpha (opaque and clear runs)", "BM_OursNormalRuns", "BM_PixmanOverRuns",
                 "BM_SdlBlendRuns");
    PrintRateRow(c, "engine additive blend", "BM_OursAdd", "BM_PixmanAdd", "BM_SdlAdd");
    PrintRateRow(c, "  plain form", "BM_OursAddPlain", "BM_PixmanAdd", "BM_SdlAdd");
    PrintRateRow(c, "  same, pixman ADD through a solid mask (multiplies)", "BM_OursAdd", "BM_PixmanAddMasked", nullptr);
    PrintRateRow(c, "565 to 32-bit", "BM_Ours565To32", "BM_Pixman565To32", "BM_Sdl565To32");
    PrintRateRow(c, "565 to 24-bit", "BM_Ours565To24", nullptr, "BM_Sdl565To24");
    PrintRateRow(c, "run-length 565 sprite copy (vs SDL RLE colour key)", "BM_OursRunLengthCopy", nullptr,
                 "BM_SdlRunLengthKeyed");
    PrintRateRow(c, "  same, rim blended on both sides (SDL RLE alpha)", "BM_OursRunLengthCopy", nullptr,
                 "BM_SdlRunLengthAlpha");
    PrintRateRow(c, "  same, no rim on either side (SDL RLE colour key)", "BM_OursRunLengthNoRim", nullptr,
                 "BM_SdlRunLengthKeyedNoRim");
    PrintRateRow(c, "565 blend at 0.5, run-length frames", "BM_OursRunLengthHalf", nullptr, "BM_SdlRunLengthHalf");
    PrintRateRow(c, "565 blend at 0.5, plain frames", "BM_OursPlain565Half", "BM_PixmanPlain565Half",
                 "BM_SdlPlain565Half");
    const double o = c.Millis("BM_OursFrame"), p = c.Millis("BM_PixmanFrame"), s = c.Millis("BM_SdlFrame");
    const double best = std::min(p > 0 ? p : 1e9, s > 0 ? s : 1e9);
    std::printf("| %-52s | %5.2fms | %5.2fms | %5.2fms | %5.2f |\n",
                "one frame: clear + 200 sprites 64x64 + present", o, p, s, o > 0 ? best / o : 0.0);
    std::printf("(ratio: ours / best of pixman and SDL2, higher is better; for the frame best time / our time)\n");
}

}  // namespace

BENCHMARK(BM_OursNormal);
BENCHMARK(BM_OursNormalPlain);
BENCHMARK(BM_PixmanOver);
BENCHMARK(BM_SdlBlend);
BENCHMARK(BM_OursNormalRuns);
BENCHMARK(BM_PixmanOverRuns);
BENCHMARK(BM_SdlBlendRuns);
BENCHMARK(BM_OursAdd);
BENCHMARK(BM_OursAddPlain);
BENCHMARK(BM_PixmanAdd);
BENCHMARK(BM_PixmanAddMasked);
BENCHMARK(BM_SdlAdd);
BENCHMARK(BM_Ours565To32);
BENCHMARK(BM_Pixman565To32);
BENCHMARK(BM_Sdl565To32);
BENCHMARK(BM_Ours565To24);
BENCHMARK(BM_Sdl565To24);
BENCHMARK(BM_OursRunLengthCopy);
BENCHMARK(BM_SdlRunLengthKeyed);
BENCHMARK(BM_SdlRunLengthAlpha);
BENCHMARK(BM_OursRunLengthNoRim);
BENCHMARK(BM_SdlRunLengthKeyedNoRim);
BENCHMARK(BM_OursRunLengthHalf);
BENCHMARK(BM_SdlRunLengthHalf);
BENCHMARK(BM_OursPlain565Half);
BENCHMARK(BM_PixmanPlain565Half);
BENCHMARK(BM_SdlPlain565Half);
BENCHMARK(BM_OursFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintTable(collector);
    benchmark::Shutdown();
    return 0;
}
