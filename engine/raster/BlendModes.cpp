// The pixel routines of the blend modes. Bytes are blue, green, red, alpha in memory order; every
// division by a power of two is a shift of a non-negative integer unless noted.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"

namespace {

// Channel c of pixel p, from 0 to 255: c is 0 blue, 1 green, 2 red, 3 alpha.
inline int ch(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFFu); }

// Keeps p's alpha byte and takes only the low byte of each colour value, so callers whose sums can
// pass 255 clamp them first with std::min.
inline uint32_t withChannels(uint32_t p, int b, int g, int r) {
    return (p & 0xFF000000u) | static_cast<uint32_t>(b & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(r & 0xFF) << 16);
}

// The global colour packed as one pixel, in the same blue, green, red, alpha byte order.
inline uint32_t packGlobal(const uint8_t g[4]) {
    return static_cast<uint32_t>(g[0]) | (static_cast<uint32_t>(g[1]) << 8) | (static_cast<uint32_t>(g[2]) << 16) |
           (static_cast<uint32_t>(g[3]) << 24);
}

// Runs op(s, d) over every pixel of the rectangle, writing its answer.
template <class Op>
void eachPixel(const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp, Op op) {
    // sp and dp are row strides counted in pixels, not bytes; op sees only the source and
    // destination pixel at the same x.
    for (int y = 0; y < h; ++y, src += sp, dst += dp)
        for (int x = 0; x < w; ++x) dst[x] = op(src[x], dst[x]);
}

// Tinted source-over: weight a = (sA x gA) >> 8, and each colour is (d x (255 - a)) >> 8 plus (s x
// g x a) >> 16. For example, sA 255 and gA 128 give a 127; d 200 becomes 100, and s 255 with g 255
// adds 126, for 226. The sums stay below 256, so no clamp is needed.
template <bool kThreshold>
void tinted(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    const int g0 = ctx.global[0], g1 = ctx.global[1], g2 = ctx.global[2];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        // A weight below 10 is the same test as the SIMD forms' product below 10 << 8; d is
        // returned untouched.
        if (kThreshold && a < 10) return d;
        const int k = 255 - a;
        return withChannels(d, ((ch(d, 0) * k) >> 8) + ((ch(s, 0) * g0 * a) >> 16),
                            ((ch(d, 1) * k) >> 8) + ((ch(s, 1) * g1 * a) >> 16),
                            ((ch(d, 2) * k) >> 8) + ((ch(s, 2) * g2 * a) >> 16));
    });
}

// The lighting level of a normal-map pixel under the light vector of the global colour.
inline int bumpLevel(const RasterContext& ctx, uint32_t s) {
    // Starts at mid level 127 and adds, per colour, the product of the pixel's and the light's
    // offsets from 127, >> 7. For example, one channel at 255 under a global 255 adds (128 x 128)
    // >> 7 = 128. The clamp catches sums such as 511 from three such channels.
    int i = 127;
    for (int c = 0; c < 3; ++c) i += ((ch(s, c) - 127) * (static_cast<int>(ctx.global[c]) - 127)) >> 7;
    return std::clamp(i, 0, 255);
}

// One refracted pixel: the destination read `a / 8` pixels to the right, kept inside the row.
inline uint32_t refractPixel(const RasterContext& ctx, const uint32_t* row, int x, int lastX, uint32_t s) {
    // The read offset grows with the weight: a 255 reads 31 pixels on, and a weight of 7 or less
    // reads the pixel itself.
    const int a = (ch(s, 3) * ctx.global[3]) >> 8;
    const int readX = std::min(x + (a >> 3), lastX);
    const uint32_t d = row[readX];
    const int k = 255 - a;
    // The tint and weight are as in tinted, but the destination term comes from the shifted pixel,
    // while the alpha byte stays row[x]'s.
    return withChannels(row[x], ((ch(s, 0) * ctx.global[0] * a) >> 16) + ((ch(d, 0) * k) >> 8),
                        ((ch(s, 1) * ctx.global[1] * a) >> 16) + ((ch(d, 1) * k) >> 8),
                        ((ch(s, 2) * ctx.global[2] * a) >> 16) + ((ch(d, 2) * k) >> 8));
}

}  // namespace

namespace raster {

// Each row is copied on its own because the strides may differ; memmove lets source and
// destination rows overlap.
void copyRows(const RasterContext&, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (w <= 0) return;
    for (int y = 0; y < h; ++y, src += sp, dst += dp) std::memmove(dst, src, static_cast<size_t>(w) * 4);
}

void normalPlain(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    tinted<true>(ctx, src, dst, w, h, sp, dp);
}

// The same blend as normalPlain but with no weight threshold, so even weights below 10 darken and
// tint.
void overlay(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    tinted<false>(ctx, src, dst, w, h, sp, dp);
}

// Copies the whole source pixel, alpha included, once sA x gA reaches 32768. With sA 255 this
// needs gA of at least 129, since 255 x 128 = 32640 falls short.
void alphaTest(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) { return ch(s, 3) * gA >= 32768 ? s : d; });
}

// Weighs the product of source and destination, (s x d x a) >> 16, against d itself; the global
// colour plays no part apart from its alpha.
void multiply(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = ((ch(s, c) * ch(d, c) * a) >> 16) + (((255 - a) * ch(d, c)) >> 8);
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// Ignores the global colour; the weight is the source alpha alone. The screen value is ((255 - s)
// x d) >> 8 plus s, so s 128 and d 128 give 63 + 128 = 191 before weighting.
void screen(const RasterContext&, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = ch(s, 3);
        int out[3];
        for (int c = 0; c < 3; ++c) {
            const int sv = ch(s, c), dv = ch(d, c);
            out[c] = (((((255 - sv) * dv) >> 8) + sv) * a >> 8) + ((dv * (255 - a)) >> 8);
        }
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// The >> 14 makes the source term four times the multiply term, and the +1 rounds up. For example,
// sv 128, dv 128 and a 255 give 255 + 0 + 1 = 256, which is clamped to 255.
void dodge(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        if (a < 10) return d;
        int out[3];
        for (int c = 0; c < 3; ++c) {
            const int sv = (ch(s, c) * ctx.global[c]) >> 8;
            const int dv = ch(d, c);
            out[c] = std::min(255, ((sv * dv * a) >> 14) + ((dv * (255 - a)) >> 8) + 1);
        }
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// Colour burn in floats, with no weights: d - (1 - s) / d. A black destination stays 0, and any
// result that is not above 0 (NaN included) becomes 0. Since r never exceeds d, the product with
// 255 stays within a byte.
void burn(const RasterContext&, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        int out[3];
        for (int c = 0; c < 3; ++c) {
            const float sv = static_cast<float>(ch(s, c)) / 255.0f;
            const float dv = static_cast<float>(ch(d, c)) / 255.0f;
            float r = 0.0f;
            if (dv != 0.0f) r = dv - (1.0f - sv) / dv;
            if (!(r > 0.0f)) r = 0.0f;
            out[c] = static_cast<int>(r * 255.0f);
        }
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// Adds (s x g x a) >> 16 to each colour and clamps at 255; the SIMD forms add the same term with a
// saturating byte add.
void addPlain(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = std::min(255, ch(d, c) + ((ch(s, c) * ctx.global[c] * a) >> 16));
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// With globalWhite set, the rows are copied as they are, source alpha included, with no blending;
// otherwise the normal blend runs.
void copyTinted(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (ctx.globalWhite)
        copyRows(ctx, src, dst, w, h, sp, dp);
    else
        normal(ctx, src, dst, w, h, sp, dp);
}

// When both strides equal the width the rows are contiguous, so one memmove covers the whole
// rectangle; w 64 and h 10 move 2560 bytes at once.
void block(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (ctx.globalWhite && w == sp && w == dp) {
        if (w > 0 && h > 0) std::memmove(dst, src, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        return;
    }
    copyTinted(ctx, src, dst, w, h, sp, dp);
}

// Blends towards m, the mean of all four source bytes including alpha, so source hue is lost:
// bytes 40, 80, 120, 200 give m 110.
void intensity(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        const int m = (ch(s, 0) + ch(s, 1) + ch(s, 2) + ch(s, 3)) >> 2;
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = ((ch(d, c) * (255 - a)) >> 8) + ((m * a) >> 8);
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// The added term is scaled by the destination's own brightness m (a true division by 3), so black
// destinations gain nothing.
void destAdd(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        const int m = (ch(d, 0) + ch(d, 1) + ch(d, 2)) / 3;
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = std::min(255, ch(d, c) + ((ch(s, c) * a * m) >> 16));
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// Opaque source pixels put their colours over d's alpha. Partly transparent ones are replaced
// outright by the packed global colour, alpha included, and fully transparent ones leave d.
void glow(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const uint32_t global = packGlobal(ctx.global);
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int sA = ch(s, 3);
        if (sA == 255) return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
        if (sA > 0) return global;
        return d;
    });
}

// Blends towards m = (b + g + r + 255) >> 2, the destination's colours averaged with a full alpha
// byte, so black gives 63.
void weight(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int wt = (ch(s, 3) * gA) >> 8;
        const int m = (ch(d, 0) + ch(d, 1) + ch(d, 2) + 255) >> 2;
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = ((ch(d, c) * (255 - wt)) >> 8) + ((m * wt) >> 8);
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// Plain source-over by the source alpha alone, with no tint and no global alpha.
void imageAlpha(const RasterContext&, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = ch(s, 3);
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = ((ch(d, c) * (255 - a)) >> 8) + ((ch(s, c) * a) >> 8);
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// lastX counts the columns to the surface's right edge but is never less than the rectangle's own
// last column: surfaceWidth 640, dstX 600 and w 20 give max(39, 19) = 39.
void refract(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    // The last readable column of the destination row, relative to the rectangle.
    const int lastX = std::max(ctx.surfaceWidth - ctx.dstX - 1, w - 1);
    // Reads only go rightward (readX >= x) and each row runs left to right, so every read sees a
    // destination pixel that this pass has not yet written.
    for (int y = 0; y < h; ++y, src += sp, dst += dp)
        for (int x = 0; x < w; ++x) dst[x] = refractPixel(ctx, dst, x, lastX, src[x]);
}

void water(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    // firstX is the surface's column 0 relative to the rectangle, so a shifted pixel may land left
    // of the rectangle but not off the surface.
    const int firstX = -ctx.dstX;
    const int lastX = std::max(ctx.surfaceWidth - ctx.dstX - 1, w - 1);
    for (int k = 0; k < h; ++k, src += sp, dst += dp) {
        const float v = static_cast<float>(ctx.waveRow + k);
        // The sine takes degrees, 10 per row, so the shift truncates 4 x sin toward zero, stays
        // within -4..4 and repeats every 36 rows.
        const int shift = -static_cast<int>(-4.0f * std::sin(v * 10.0f * 0.017453292f));
        for (int x = 0; x < w; ++x) {
            const int dx = x + shift;
            // A row shifted past the surface's edge loses those pixels instead of wrapping.
            if (dx < firstX || dx > lastX) continue;
            // The shift is constant along a row and reads go rightward from dx, so, as in refract,
            // no read sees a pixel already written here.
            dst[dx] = refractPixel(ctx, dst, dx, lastX, src[x]);
        }
    }
}

// The tint is interpolated per row over 480 rows counted from firstRow; start 0 and end 1 at row
// 240 give 0.5, so channelByte gives 127. The tinted blend then runs without a threshold.
void gradient(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    for (int k = 0; k < h; ++k, src += sp, dst += dp) {
        const int row = ctx.firstRow + k;
        int g[4];
        for (int c = 0; c < 4; ++c) {
            const float v = ctx.gradientStart[c] +
                            (ctx.gradientEnd[c] - ctx.gradientStart[c]) * static_cast<float>(row) / 480.0f;
            g[c] = channelByte(v);
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t s = src[x], d = dst[x];
            const int a = (ch(s, 3) * g[3]) >> 8;
            const int kk = 255 - a;
            dst[x] = withChannels(d, ((ch(d, 0) * kk) >> 8) + ((ch(s, 0) * g[0] * a) >> 16),
                                  ((ch(d, 1) * kk) >> 8) + ((ch(s, 1) * g[1] * a) >> 16),
                                  ((ch(d, 2) * kk) >> 8) + ((ch(s, 2) * g[2] * a) >> 16));
        }
    }
}

// Scales d by the lighting level, (d x a x i) >> 16, in proportion to the weight: d 200 with a 255
// and i 255 gives 198, and i 0 gives black.
void bumpDiffuse(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        const int i = bumpLevel(ctx, s);
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = ((ch(d, c) * a * i) >> 16) + ((ch(d, c) * (255 - a)) >> 8);
        return withChannels(d, out[0], out[1], out[2]);
    });
}

void bumpSpecular(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    // Without a ramp nothing is drawn. The ramp maps each lighting level 0..255 to a colour, which
    // is added scaled by source alpha and clamped.
    if (!ctx.ramp) return;
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const uint8_t* entry = ctx.ramp[bumpLevel(ctx, s)];
        const int sA = ch(s, 3);
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = std::min(255, ch(d, c) + ((entry[c] * sA) >> 8));
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// Fills with the global colour, weighted by source alpha x global alpha; the source colours are
// unused.
void alpha(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    eachPixel(src, dst, w, h, sp, dp, [&](uint32_t s, uint32_t d) {
        const int a = (ch(s, 3) * gA) >> 8;
        int out[3];
        for (int c = 0; c < 3; ++c) out[c] = ((ctx.global[c] * a) >> 8) + ((ch(d, c) * (255 - a)) >> 8);
        return withChannels(d, out[0], out[1], out[2]);
    });
}

// Source row k lands on destination row k + 1, shifted left by (h - 1) / 2 - 4 - k / 2. With h 21,
// row 0 moves 6 left and row 12 not at all. The last source row and the first destination row are
// never touched.
void shadow(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    const int gA = ctx.global[3];
    const int firstX = -ctx.dstX;
    const int lastX = std::max(ctx.surfaceWidth - ctx.dstX - 1, w - 1);
    for (int k = 0; k + 1 < h; ++k) {
        const uint32_t* s = src + static_cast<std::ptrdiff_t>(k) * sp;
        uint32_t* d = dst + static_cast<std::ptrdiff_t>(k + 1) * dp;
        const int left = (h - 1) / 2 - 4 - k / 2;
        for (int x = 0; x < w; ++x) {
            const int dx = x - left;
            if (dx < firstX || dx > lastX) continue;
            const int a = (ch(s[x], 3) * gA) >> 8;
            int out[3];
            for (int c = 0; c < 3; ++c) out[c] = ((ctx.global[c] * a) >> 8) + ((ch(d[dx], c) * (255 - a)) >> 8);
            d[dx] = withChannels(d[dx], out[0], out[1], out[2]);
        }
    }
}

// Leaves the destination untouched.
void nothing(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int) {}

}  // namespace raster

uint8_t channelByte(float value) {
    const float scaled = value * 255.0f;
    // Out-of-range colours keep the low byte of their truncated value; NaN counts as 0.
    int64_t t = 0;
    // Clamping to the int32 range first keeps the float-to-integer conversion defined for huge
    // values.
    if (scaled >= 2147483647.0f)
        t = 2147483647;
    else if (scaled <= -2147483648.0f)
        t = -2147483647 - 1;
    else if (scaled == scaled)
        t = static_cast<int64_t>(scaled);
    // A negative t keeps its two's-complement low byte: -1.0 scales to -255, whose low byte is 1.
    // In range, 0.5 gives 127 (127.5 truncated).
    return static_cast<uint8_t>(t & 0xFF);
}
