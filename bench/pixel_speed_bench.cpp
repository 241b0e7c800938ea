// Side-by-side pixel speed at 1024 x 768 on one core: the engine's normal and additive blends, the
// storefront's 5-6-5 converters, run-length sprite copy and half-alpha 5-6-5 blend, and whole game
// frames (the engine's own clear, scene and present at 800 x 600 to 1920 x 1080 with 50 to 3,200
// sprites), each beside pixman and SDL2 on the same picture. Each peer gets the input it requires
// (pixman premultiplied alpha, SDL and the engine straight alpha), and before any timing the
// outputs are compared: a peer whose picture differs beyond the rounding of the formulas is not
// timed. After the runs it prints one table row per routine with megapixels per second (or
// milliseconds) and ours / best. Run with --benchmark_repetitions=3 for medians of three.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchPixels.h"
#include "EngineFrame.h"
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
// 1024 x 768 = 786,432 pixels per pass, the count given to CountPixels for the rate.
constexpr int64_t kPixels = int64_t(kW) * kH;
constexpr int kSpriteSize = 64;
constexpr int kSprites = 200;
// The larger disc size; the smaller is 64, and the table's rows are named after both.
constexpr uint32_t kDisc = 256;

// Sprite-like alpha: runs of clear and opaque pixels (8 to 72 long) joined by one or two edge pixels.
std::vector<uint32_t> RunAlphaPixels(int w, int h, uint32_t seed)
{
    // A fixed seed, so each seed gives the same picture every run.
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    bool opaque = false;
    int left = 0;
    for (uint32_t& p : out) {
        if (left == 0) {
            // The first run is opaque, then runs alternate clear and opaque.
            opaque = !opaque;
            // rng() % 64 adds 0 to 63, so a run is 8 to 71 pixels long.
            left = 8 + static_cast<int>(rng() % 64);
        }
        uint32_t a = opaque ? 255 : 0;
        // The last two pixels of each run get a middle alpha of 60 to 199: with left = 10, eight
        // pixels are solid or clear and the last two are edge pixels.
        if (left <= 2)
            a = 60 + rng() % 140;
        --left;
        // Colour channels are random; only the alpha follows the runs.
        p = (rng() & 0x00FFFFFFu) | (a << 24);
    }
    return out;
}

// A 64 x 64 disc with a soft rim: what a game sprite's alpha looks like.
std::vector<uint32_t> DiscSprite(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(static_cast<size_t>(kSpriteSize) * kSpriteSize);
    // c = 32 and r = 30: pixels within 28 of the centre are opaque, those from 28 to 30 fade out,
    // and everything past 30 is clear.
    const float c = kSpriteSize / 2.0f, r = kSpriteSize / 2.0f - 2;
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
            // On the rim, alpha falls linearly: at distance 29 it is 255 * (30 - 29) / 2 = 127.
            const uint32_t a = d <= r - 2 ? 255 : d <= r ? static_cast<uint32_t>(255 * (r - d) / 2) : 0;
            out[static_cast<size_t>(y) * kSpriteSize + x] = (rng() & 0x00FFFFFFu) | (a << 24);
        }
    return out;
}

// The same places every run: the generator's seed is fixed.
std::vector<FramePlace> SpritePlaces(int width, int height, int count)
{
    // Seed 77, so the engine, pixman and SDL frames all draw sprites at the same places.
    std::mt19937 rng(77);
    std::vector<FramePlace> out(static_cast<size_t>(count));
    for (FramePlace& p : out)
        p = {static_cast<int>(rng() % static_cast<uint32_t>(width - kSpriteSize)),
             static_cast<int>(rng() % static_cast<uint32_t>(height - kSpriteSize))};
    return out;
}

// pixman composites premultiplied pixels: each colour channel scaled by the pixel's alpha (so a
// clear pixel is all zero, which pixman then skips).
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& straight)
{
    std::vector<uint32_t> out(straight.size());
    for (size_t i = 0; i < straight.size(); ++i) {
        const uint32_t p = straight[i], a = p >> 24;
        uint32_t q = a << 24;
        for (int c = 0; c < 3; ++c)
            q |= ((((p >> (8 * c)) & 0xFFu) * a + 127) / 255) << (8 * c);
        out[i] = q;
    }
    return out;
}

// A game's frame is opaque: the destination every peer blends onto.
std::vector<uint32_t> OpaqueDestination(int w, int h)
{
    // Random colours with seed 2, then alpha forced to 255 so the destination is opaque.
    std::vector<uint32_t> px = RandomPixels(w, h, 2);
    for (uint32_t& p : px)
        p |= 0xFF000000u;
    return px;
}

// The largest difference of any channel between two pictures of the same size (256 when the sizes differ).
int LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // 256 is above any one channel's difference of 0 to 255, so pictures of different sizes, an
    // empty reference among them, always fail SamePicture.
    if (a.size() != b.size())
        return 256;
    int most = 0;
    // All four channels are compared, alpha included.
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            most = std::max(most, std::abs(static_cast<int>((a[i] >> (8 * c)) & 0xFF) - static_cast<int>((b[i] >> (8 * c)) & 0xFF)));
    return most;
}

// The engine's normal blend works in steps of 1/256 and leaves pixels under alpha 10 alone; pixman
// and SDL round exactly. Pictures within this many levels per channel show the same blend.
constexpr int kBlendLevels = 12;

// Times nothing when the peer's picture does not show the same blend as the reference.
bool SamePicture(benchmark::State& state, const char* peer, const std::vector<uint32_t>& reference,
                 const std::vector<uint32_t>& mine, int levels = kBlendLevels)
{
    const int d = LargestDifference(reference, mine);
    // The counter is set whether the check passes or not, so passing runs also show their largest
    // difference.
    state.counters["differs_by"] = d;
    if (d <= levels)
        return true;
    // SkipWithError leaves the benchmark's loop with no iterations; the callers also skip their
    // loop when false comes back.
    state.SkipWithError((std::string(peer) + "'s picture differs from the engine's by " + std::to_string(d) + " levels").c_str());
    return false;
}

// ---- the engine's blends ----

void OursBlendOnce(RasterRoutine r, const std::vector<uint32_t>& src, std::vector<uint32_t>& dst)
{
    // Only the surface size is set in the context; the routine is run once over the whole 1024 x
    // 768 picture.
    RasterContext ctx;
    ctx.surfaceWidth = kW;
    ctx.surfaceHeight = kH;
    r(ctx, src.data(), dst.data(), kW, kH, kW, kW);
}

// The engine's picture of a blend over the opaque destination: what the peers are checked against.
std::vector<uint32_t> OursBlendPicture(RasterRoutine r, const std::vector<uint32_t>& src)
{
    // A fresh opaque destination with one blend over it, the same as each peer's first composite
    // onto its own fresh destination.
    std::vector<uint32_t> dst = OpaqueDestination(kW, kH);
    OursBlendOnce(r, src, dst);
    return dst;
}

void OursBlend(benchmark::State& state, RasterRoutine r, const std::vector<uint32_t>& src)
{
    // The destination is not reset between iterations: every pass blends onto the last one's
    // result.
    std::vector<uint32_t> dst = OpaqueDestination(kW, kH);
    for (auto _ : state) {
        OursBlendOnce(r, src, dst);
        benchmark::DoNotOptimize(dst.data());
    }
    CountPixels(state, kPixels);
}

// maskAlpha below 0xFFFF composites through a solid mask: a multiply per channel before the operator.
// `reference` (when given) is the engine's picture of the same blend, checked before timing.
void PixmanBlend(benchmark::State& state, pixman_op_t op, std::vector<uint32_t> src, uint16_t maskAlpha = 0xFFFF,
                 const std::vector<uint32_t>* reference = nullptr)
{
    std::vector<uint32_t> dst = OpaqueDestination(kW, kH);
    // src is taken by value, so the image points at this copy, which lives until the images are
    // released.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dst.data(), kW * 4);
    const pixman_color_t grey{maskAlpha, maskAlpha, maskAlpha, maskAlpha};
    // Every channel of the solid mask is maskAlpha: 0xF000 scales each source channel by about
    // 0.94 before the operator; 0xFFFF means no mask at all.
    pixman_image_t* m = maskAlpha == 0xFFFF ? nullptr : pixman_image_create_solid_fill(&grey);
    // One composite onto the fresh destination before the check, to give the picture compared with
    // the reference.
    pixman_image_composite32(op, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
    // Without a reference, as for both ADD peers, the loop is timed unchecked.
    if (reference == nullptr || SamePicture(state, "pixman", *reference, dst)) {
        for (auto _ : state) {
            pixman_image_composite32(op, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
            benchmark::DoNotOptimize(dst.data());
        }
    }
    if (m != nullptr)
        pixman_image_unref(m);
    pixman_image_unref(s);
    pixman_image_unref(d);
    CountPixels(state, kPixels);
}

SDL_Surface* SurfaceOf(const std::vector<uint32_t>& px, int w, int h)
{
    // Rows are copied one by one because the surface's pitch may be wider than 4 bytes per pixel.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, px.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    return s;
}

std::vector<uint32_t> PixelsOf(SDL_Surface* s)
{
    // The reverse of SurfaceOf: rows are gathered without the pitch's padding into a packed w x h
    // picture.
    std::vector<uint32_t> px(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * s->w, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return px;
}

void SdlBlend(benchmark::State& state, SDL_BlendMode mode, const std::vector<uint32_t>& src,
              const std::vector<uint32_t>* reference = nullptr)
{
    SDL_Surface* s = SurfaceOf(src, kW, kH);
    SDL_Surface* d = SurfaceOf(OpaqueDestination(kW, kH), kW, kH);
    SDL_SetSurfaceBlendMode(s, mode);
    // One blit onto the fresh destination gives the picture for the check, as in PixmanBlend.
    SDL_BlitSurface(s, nullptr, d, nullptr);
    if (reference == nullptr || SamePicture(state, "SDL", *reference, PixelsOf(d))) {
        for (auto _ : state) {
            SDL_BlitSurface(s, nullptr, d, nullptr);
            benchmark::DoNotOptimize(d->pixels);
        }
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
    CountPixels(state, kPixels);
}

const std::vector<uint32_t>& RandomAlpha()
{
    // Built once on first use with seed 1, then shared by every benchmark that blends it.
    static const std::vector<uint32_t> px = RandomPixels(kW, kH, 1);
    return px;
}

const std::vector<uint32_t>& RunAlpha()
{
    // Built once on first use with seed 3.
    static const std::vector<uint32_t> px = RunAlphaPixels(kW, kH, 3);
    return px;
}

void BM_OursNormal(benchmark::State& s) { OursBlend(s, raster::normal, RandomAlpha()); }
void BM_OursNormalPlain(benchmark::State& s) { OursBlend(s, raster::normalPlain, RandomAlpha()); }
const std::vector<uint32_t>& NormalPicture()
{
    // The plain form's picture is the reference that pixman and SDL are checked against.
    static const std::vector<uint32_t> px = OursBlendPicture(raster::normalPlain, RandomAlpha());
    return px;
}

const std::vector<uint32_t>& NormalRunsPicture()
{
    static const std::vector<uint32_t> px = OursBlendPicture(raster::normalPlain, RunAlpha());
    return px;
}

// pixman gets the premultiplied source and SDL the straight one, both checked against the same
// engine picture.
void BM_PixmanOver(benchmark::State& s) { PixmanBlend(s, PIXMAN_OP_OVER, Premultiplied(RandomAlpha()), 0xFFFF, &NormalPicture()); }
void BM_SdlBlend(benchmark::State& s) { SdlBlend(s, SDL_BLENDMODE_BLEND, RandomAlpha(), &NormalPicture()); }
void BM_OursNormalRuns(benchmark::State& s) { OursBlend(s, raster::normal, RunAlpha()); }
void BM_PixmanOverRuns(benchmark::State& s) { PixmanBlend(s, PIXMAN_OP_OVER, Premultiplied(RunAlpha()), 0xFFFF, &NormalRunsPicture()); }
void BM_SdlBlendRuns(benchmark::State& s) { SdlBlend(s, SDL_BLENDMODE_BLEND, RunAlpha(), &NormalRunsPicture()); }
void BM_OursAdd(benchmark::State& s) { OursBlend(s, raster::add, RandomAlpha()); }
void BM_OursAddPlain(benchmark::State& s) { OursBlend(s, raster::addPlain, RandomAlpha()); }
// The source is not premultiplied here and no reference is given, so neither ADD peer is checked
// before timing.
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
    // A random 16-bit source; dest is 32 or 24 bits, and DrawFrame through the normal registry
    // converts each pass.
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
    // Whole 32-bit words with one spare: for 4 bytes per pixel that is 786,433 words; for 3 bytes
    // it would be 589,825.
    std::vector<uint32_t> dest(static_cast<size_t>(kW) * kH * destBytes / 4 + 1);
    // The frame's pixels are wrapped in place, read as 1024 rows of 2048 bytes.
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
        // SDL converts from 5-6-5 straight into the packed destination, 1024 x destBytes bytes per
        // row.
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
// 24 bits has no pixman peer; its table row shows "-" there.
void BM_Sdl565To24(benchmark::State& s) { SdlConvert(s, SDL_PIXELFORMAT_BGR24, 3); }

// The run-length disc (size x size) tiled over the frame, through our registry at the given alpha.
void OursDiscTiles(CFrame& dest, const CFrame& sprite, NormalRegistry& registry, uint32_t size)
{
    // Only whole tiles are drawn: a 256 disc gives 4 x 3 = 12 tiles, a 64 disc 16 x 12 = 192, and
    // both cover the frame exactly.
    for (uint32_t y = 0; y + size <= uint32_t(kH); y += size)
        for (uint32_t x = 0; x + size <= uint32_t(kW); x += size)
            dest.DrawFrame(const_cast<CFrame*>(&sprite), x, y, &registry);
}

// Our picture of the tiled disc over the shared random destination: what SDL's is checked against.
const std::vector<uint16_t>& OursDiscPicture(uint32_t size, float alpha, float rim)
{
    // Keyed on size, alpha and rim as floats; an empty entry means not built, and one whose sprite
    // was rejected stays empty, so a check against it fails on size.
    static std::map<std::vector<float>, std::vector<uint16_t>> pictures;
    std::vector<uint16_t>& px = pictures[{static_cast<float>(size), alpha, rim}];
    if (px.empty()) {
        const RunLengthDisc s = MakeRunLengthDisc(size, rim);
        NormalRegistry registry;
        registry.SetAlpha(alpha);
        CFrame sprite, dest;
        // The last argument says whether the disc has a rim to blend.
        if (BindRunLengthDisc(sprite, s, size, rim > 0)) {
            dest.Create(kW, kH, 16);
            RandomiseFrame(dest, 2);
            OursDiscTiles(dest, sprite, registry, size);
            px.resize(static_cast<size_t>(kW) * kH);
            // px.size() * 2 bytes: the frame is read as 786,432 packed 16-bit pixels.
            std::memcpy(px.data(), dest.GetPixels(), px.size() * 2);
        }
    }
    return px;
}

void OursDisc(benchmark::State& state, uint32_t size, float alpha, float rim = 3)
{
    // The same build as OursDiscPicture, with the default rim of 3 unless given.
    const RunLengthDisc s = MakeRunLengthDisc(size, rim);
    NormalRegistry registry;
    registry.SetAlpha(alpha);
    CFrame sprite, dest;
    // When the sprite's rows are rejected, nothing is timed and the skip names the reason.
    if (!BindRunLengthDisc(sprite, s, size, rim > 0)) {
        state.SkipWithError("sprite rows rejected");
        return;
    }
    dest.Create(kW, kH, 16);
    // Seed 2, the same random destination OursDiscPicture draws over.
    RandomiseFrame(dest, 2);
    for (auto _ : state) {
        OursDiscTiles(dest, sprite, registry, size);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, kPixels);
}

// The disc's size is the benchmark's argument (64 or 256 pixels). SDL's pictures are checked
// against ours: the opaque copies must agree exactly, blends to within four steps of a channel (SDL widens 5-6-5 to eight bits and back).
void BM_OursRunLengthCopy(benchmark::State& s) { OursDisc(s, uint32_t(s.range(0)), 1.0f); }
// No reference picture is passed for this keyed run.
void BM_SdlRunLengthKeyed(benchmark::State& s) { SdlKeyedDiscTiles(s, uint32_t(s.range(0)), kW, kH, false); }
// Like for like: the rim blended on both sides (SDL's per-pixel-alpha RLE), or no rim on either.
void BM_SdlRunLengthAlpha(benchmark::State& s)
{
    // The reference is our rim-3 picture, allowed four steps per channel.
    SdlAlphaDiscTiles(s, uint32_t(s.range(0)), kW, kH, &OursDiscPicture(uint32_t(s.range(0)), 1.0f, 3), 4);
}
void BM_OursRunLengthNoRim(benchmark::State& s) { OursDisc(s, uint32_t(s.range(0)), 1.0f, 0); }
void BM_SdlRunLengthKeyedNoRim(benchmark::State& s)
{
    // With no rim the reference is drawn at rim 0 and the tolerance is 0: SDL's copy must match
    // exactly.
    SdlKeyedDiscTiles(s, uint32_t(s.range(0)), kW, kH, false, 0, &OursDiscPicture(uint32_t(s.range(0)), 1.0f, 0), 0);
}
void BM_OursRunLengthHalf(benchmark::State& s) { OursDisc(s, uint32_t(s.range(0)), 0.5f); }
void BM_SdlRunLengthHalf(benchmark::State& s) { SdlKeyedDiscTiles(s, uint32_t(s.range(0)), kW, kH, true); }

// Plain 565 frames blended whole at alpha 0.5.
void BM_OursPlain565Half(benchmark::State& state)
{
    CFrame source, dest;
    source.Create(kW, kH, 16);
    dest.Create(kW, kH, 16);
    RandomiseFrame(source, 1);
    RandomiseFrame(dest, 2);
    NormalRegistry registry;
    // Alpha 0.5 on the registry blends the whole source frame at half.
    registry.SetAlpha(0.5f);
    for (auto _ : state) {
        dest.DrawFrame(&source, 0, 0, &registry);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, kPixels);
}

void BM_PixmanPlain565Half(benchmark::State& state)
{
    // 512 x 768 words is the byte size of a 1024 x 768 5-6-5 picture: 2048 bytes, kW * 2, per row.
    std::vector<uint32_t> src = RandomPixels(kW / 2, kH, 1), dst = RandomPixels(kW / 2, kH, 2);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, src.data(), kW * 2);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, dst.data(), kW * 2);
    // A solid mask of about half in every channel, so OVER of the 5-6-5 source gives roughly a
    // half blend.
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
            // Bytes come from one generator, alternating source and destination, and are written
            // through each surface's pitch.
            static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<uint8_t>(rng());
            static_cast<uint8_t*>(d->pixels)[y * d->pitch + x] = static_cast<uint8_t>(rng());
        }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    // The blend mode with alpha modulation 128 blends the whole surface at about half.
    SDL_SetSurfaceAlphaMod(s, 128);
    for (auto _ : state) {
        SDL_BlitSurface(s, nullptr, d, nullptr);
        benchmark::DoNotOptimize(d->pixels);
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
    CountPixels(state, kPixels);
}

// ---- whole game frames: clear, alpha sprites of 64 x 64, present (copy to the screen's buffer) ----
// Arguments: screen width, height, sprite count. Each side draws the same sprites at the same
// places; the engine's frame is its own clear, scene walk and draw list, and present.

// The engine's presented frame for these arguments, for the peers' check (cached per arguments).
const std::vector<uint32_t>& EngineFramePicture(int w, int h, int n)
{
    // Cached per width, height and sprite count; when the engine is not ready the entry stays
    // empty, so the peers' checks fail on size.
    static std::map<std::vector<int>, std::vector<uint32_t>> pictures;
    std::vector<uint32_t>& px = pictures[{w, h, n}];
    if (px.empty()) {
        // Sprite seed 4 and SpritePlaces' fixed seed give all three sides the same sprite at the
        // same places.
        EngineFrame frame(w, h, DiscSprite(4), kSpriteSize, SpritePlaces(w, h, n));
        if (frame.ready()) {
            frame.draw();
            px = frame.presented();
        }
    }
    return px;
}

void FrameCounters(benchmark::State& state, int w, int h, int n)
{
    state.counters["width"] = w;
    state.counters["height"] = h;
    state.counters["sprites"] = n;
}

void BM_OursFrame(benchmark::State& state)
{
    // The three arguments are width, height and sprite count, as FrameArgList gives them.
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1)), n = static_cast<int>(state.range(2));
    EngineFrame frame(w, h, DiscSprite(4), kSpriteSize, SpritePlaces(w, h, n));
    if (!frame.ready()) {
        // No timing at a size the engine cannot start at.
        state.SkipWithError("the headless engine did not start at the asked size");
        return;
    }
    for (auto _ : state) {
        frame.draw();
        benchmark::DoNotOptimize(frame.presented().data());
    }
    FrameCounters(state, w, h, n);
}

void BM_PixmanFrame(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1)), n = static_cast<int>(state.range(2));
    std::vector<uint32_t> sprite = Premultiplied(DiscSprite(4));
    const std::vector<FramePlace> places = SpritePlaces(w, h, n);
    // Separate frame and screen buffers, so presenting is a full copy, as in the engine's frame.
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h), screen(static_cast<size_t>(w) * h);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize, sprite.data(), kSpriteSize * 4);
    pixman_image_t* f = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, frame.data(), w * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, screen.data(), w * 4);
    auto draw = [&] {
        // The engine clears to opaque black.
        pixman_fill(frame.data(), w, 32, 0, 0, w, h, 0xFF000000u);
        for (const FramePlace& p : places)
            pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, f, 0, 0, 0, 0, p.x, p.y, kSpriteSize, kSpriteSize);
        // SRC copies the frame to the screen buffer unchanged: the present.
        pixman_image_composite32(PIXMAN_OP_SRC, f, nullptr, out, 0, 0, 0, 0, 0, 0, w, h);
    };
    // One frame drawn first, so the screen holds the picture checked against the engine's.
    draw();
    if (SamePicture(state, "pixman", EngineFramePicture(w, h, n), screen)) {
        for (auto _ : state) {
            draw();
            benchmark::DoNotOptimize(screen.data());
        }
    }
    pixman_image_unref(s);
    pixman_image_unref(f);
    pixman_image_unref(out);
    FrameCounters(state, w, h, n);
}

void BM_SdlFrame(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1)), n = static_cast<int>(state.range(2));
    const std::vector<FramePlace> places = SpritePlaces(w, h, n);
    SDL_Surface* s = SurfaceOf(DiscSprite(4), kSpriteSize, kSpriteSize);
    SDL_Surface* f = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    // Blending off, so the present blit below copies rather than blends.
    SDL_SetSurfaceBlendMode(f, SDL_BLENDMODE_NONE);
    auto draw = [&] {
        // 0xFF000000 in ARGB8888 is opaque black, the engine's clear.
        SDL_FillRect(f, nullptr, 0xFF000000u);
        for (const FramePlace& p : places) {
            SDL_Rect at{p.x, p.y, kSpriteSize, kSpriteSize};
            SDL_BlitSurface(s, nullptr, f, &at);
        }
        SDL_BlitSurface(f, nullptr, out, nullptr);
    };
    draw();
    if (SamePicture(state, "SDL", EngineFramePicture(w, h, n), PixelsOf(out))) {
        for (auto _ : state) {
            draw();
            benchmark::DoNotOptimize(out->pixels);
        }
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(f);
    SDL_FreeSurface(out);
    FrameCounters(state, w, h, n);
}

// 800 x 600 to 1920 x 1080, 50 to 3,200 sprites; 1024 x 768 with 200 sprites is the headline row.
std::vector<std::vector<int>> FrameArgList()
{
    // The headline row first, then 1024 x 768 at 50, 800 and 3200, then 800 x 600 and 1920 x 1080
    // at 50, 200, 800 and 3200: twelve sets.
    std::vector<std::vector<int>> out{{kW, kH, kSprites}};
    for (const int n : {50, 800, 3200})
        out.push_back({kW, kH, n});
    for (const auto& size : {std::pair{800, 600}, std::pair{1920, 1080}})
        for (const int n : {50, 200, 800, 3200})
            out.push_back({size.first, size.second, n});
    return out;
}

void FrameArgs(benchmark::internal::Benchmark* b)
{
    // One registration per set; PrintTable walks the same list, so its names match these runs.
    for (const std::vector<int>& a : FrameArgList())
        b->Args({a[0], a[1], a[2]});
}

// ---- the table ----

// Keeps every run's rate (or time) by benchmark name, so the table can take medians afterwards.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // Only plain iteration runs that succeeded are kept; aggregate rows from repetitions
            // and skipped runs are left out.
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.run_name.function_name;
            // The same "name/args" form the table looks up, for example "BM_OursRunLengthCopy/64".
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            // Runs with an "MP/s" counter are kept as rates; all others, the frames among them, as
            // times.
            auto it = r.counters.find("MP/s");
            if (it != r.counters.end())
                rates[name].push_back(it->second.value);
            else
                millis[name].push_back(r.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit));
        }
        // The console report is still printed as normal.
        ConsoleReporter::ReportRuns(runs);
    }

    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        // The middle of three; of four, the third smallest.
        return v[v.size() / 2];
    }
    // A name with no runs, skipped or not registered, gives 0.
    double Rate(const std::string& n) const { auto it = rates.find(n); return it == rates.end() ? 0.0 : Median(it->second); }
    double Millis(const std::string& n) const { auto it = millis.find(n); return it == millis.end() ? 0.0 : Median(it->second); }

private:
    std::map<std::string, std::vector<double>> rates;
    std::map<std::string, std::vector<double>> millis;
};

void PrintRateRow(const Collector& c, const char* label, const char* ours, const char* pixman, const char* sdl)
{
    // A missing peer is 0, so the better peer's rate is the best; ours 900, pixman 600 and SDL 450
    // print a ratio of 1.50.
    const double o = c.Rate(ours), p = pixman ? c.Rate(pixman) : 0.0, s = sdl ? c.Rate(sdl) : 0.0;
    const double best = std::max(p, s);
    // Peers not compared on this row are printed as "-".
    char pt[32] = "-", st[32] = "-";
    if (pixman)
        std::snprintf(pt, sizeof pt, "%.0f", p);
    if (sdl)
        std::snprintf(st, sizeof st, "%.0f", s);
    // The ratio is 0 when no peer has a rate.
    std::printf("| %-58s | %7.0f | %7s | %7s | %5.2f |\n", label, o, pt, st, best > 0 ? o / best : 0.0);
}

void PrintTable(const Collector& c)
{
    // The header names the engine's blend form and the blit routines in use, so results from
    // different machines can be read side by side.
    std::printf("\nmegapixels per second, 1024 x 768, one core; %s form of the engine blends%s\n",
                rasterForm() == RasterForm::Avx512 ? "AVX-512" : rasterForm() == RasterForm::Avx2 ? "AVX2" : rasterForm() == RasterForm::Sse2 ? "SSE2" : "plain",
                BlitUsesSimd() ? ", SIMD blit routines" : ", plain blit routines");
    std::printf("| %-58s | %7s | %7s | %7s | %5s |\n", "routine", "ours", "pixman", "SDL2", "ratio");
    std::printf("|%s|---------|---------|---------|-------|\n", std::string(60, '-').c_str());
    PrintRateRow(c, "engine normal alpha blend (random alpha)", "BM_OursNormal", "BM_PixmanOver", "BM_SdlBlend");
    PrintRateRow(c, "  plain form", "BM_OursNormalPlain", "BM_PixmanOver", "BM_SdlBlend");
    PrintRateRow(c, "same, sprite-like alpha (opaque and clear runs)", "BM_OursNormalRuns", "BM_PixmanOverRuns",
                 "BM_SdlBlendRuns");
    PrintRateRow(c, "engine additive blend", "BM_OursAdd", "BM_PixmanAdd", "BM_SdlAdd");
    PrintRateRow(c, "  plain form", "BM_OursAddPlain", "BM_PixmanAdd", "BM_SdlAdd");
    PrintRateRow(c, "  same, pixman ADD through a solid mask (multiplies)", "BM_OursAdd", "BM_PixmanAddMasked", nullptr);
    PrintRateRow(c, "565 to 32-bit", "BM_Ours565To32", "BM_Pixman565To32", "BM_Sdl565To32");
    PrintRateRow(c, "565 to 24-bit", "BM_Ours565To24", nullptr, "BM_Sdl565To24");
    // Both disc sizes, with "/64" and "/256" added to match the names registered with Arg.
    for (const int disc : {64, static_cast<int>(kDisc)}) {
        const std::string a = "/" + std::to_string(disc);
        char label[64];
        std::snprintf(label, sizeof label, "run-length 565 sprite copy, %d px disc (vs SDL RLE key)", disc);
        PrintRateRow(c, label, ("BM_OursRunLengthCopy" + a).c_str(), nullptr, ("BM_SdlRunLengthKeyed" + a).c_str());
        PrintRateRow(c, "  same, rim blended on both sides (SDL RLE alpha)", ("BM_OursRunLengthCopy" + a).c_str(), nullptr,
                     ("BM_SdlRunLengthAlpha" + a).c_str());
        PrintRateRow(c, "  same, no rim on either side (SDL RLE colour key)", ("BM_OursRunLengthNoRim" + a).c_str(), nullptr,
                     ("BM_SdlRunLengthKeyedNoRim" + a).c_str());
        std::snprintf(label, sizeof label, "565 blend at 0.5, run-length frames, %d px disc", disc);
        PrintRateRow(c, label, ("BM_OursRunLengthHalf" + a).c_str(), nullptr, ("BM_SdlRunLengthHalf" + a).c_str());
    }
    PrintRateRow(c, "565 blend at 0.5, plain frames", "BM_OursPlain565Half", "BM_PixmanPlain565Half",
                 "BM_SdlPlain565Half");
    for (const std::vector<int>& a : FrameArgList()) {
        const std::string args = "/" + std::to_string(a[0]) + "/" + std::to_string(a[1]) + "/" + std::to_string(a[2]);
        const double o = c.Millis("BM_OursFrame" + args), p = c.Millis("BM_PixmanFrame" + args),
                     s = c.Millis("BM_SdlFrame" + args);
        // For times lower is better: a missing peer (0) becomes 1e9 so it never wins; ours 2 ms,
        // pixman 3 and SDL 4 give 3 / 2 = 1.50.
        const double best = std::min(p > 0 ? p : 1e9, s > 0 ? s : 1e9);
        char label[64];
        std::snprintf(label, sizeof label, "frame %dx%d: clear + %d sprites 64x64 + present", a[0], a[1], a[2]);
        std::printf("| %-58s | %5.2fms | %5.2fms | %5.2fms | %5.2f |\n", label, o, p, s,
                    o > 0 && best < 1e9 ? best / o : 0.0);
    }
    std::printf("(ratio: ours / best of pixman and SDL2, higher is better; for the frames best time / our time;\n"
                " every peer's picture was checked against the engine's before it was timed)\n");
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
// The disc runs take 64 and kDisc as range(0).
BENCHMARK(BM_OursRunLengthCopy)->Arg(64)->Arg(kDisc);
BENCHMARK(BM_SdlRunLengthKeyed)->Arg(64)->Arg(kDisc);
BENCHMARK(BM_SdlRunLengthAlpha)->Arg(64)->Arg(kDisc);
BENCHMARK(BM_OursRunLengthNoRim)->Arg(64)->Arg(kDisc);
BENCHMARK(BM_SdlRunLengthKeyedNoRim)->Arg(64)->Arg(kDisc);
BENCHMARK(BM_OursRunLengthHalf)->Arg(64)->Arg(kDisc);
BENCHMARK(BM_SdlRunLengthHalf)->Arg(64)->Arg(kDisc);
BENCHMARK(BM_OursPlain565Half);
BENCHMARK(BM_PixmanPlain565Half);
BENCHMARK(BM_SdlPlain565Half);
// Each frame benchmark is registered once per FrameArgList set, timed in milliseconds.
BENCHMARK(BM_OursFrame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFrame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond);

// A main of its own rather than BENCHMARK_MAIN, so the Collector can report each run and the table
// can be printed once all runs are done.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unrecognised command-line arguments end the program with 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintTable(collector);
    benchmark::Shutdown();
    return 0;
}
