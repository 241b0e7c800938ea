// A plain bilinear scaler in floating point, letterboxed as the window fit places the frame: what
// the fixed-point scaler must come within a rounding of.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/WindowFit.h"

namespace pelmo_test {

inline std::vector<uint32_t> referenceScale(const std::vector<uint32_t>& frame, int fw, int fh, int ww, int wh) {
    std::vector<uint32_t> out(static_cast<size_t>(ww) * wh, 0);
    const platform::WindowFit fit = platform::fitFrame(ww, wh, fw, fh);
    const int aw = fit.area.right - fit.area.left, ah = fit.area.bottom - fit.area.top;
    auto at = [&](int x, int y, int shift) {
        x = std::clamp(x, 0, fw - 1);
        y = std::clamp(y, 0, fh - 1);
        return static_cast<double>((frame[static_cast<size_t>(y) * fw + x] >> shift) & 0xFF);
    };
    for (int dy = 0; dy < ah; ++dy)
        for (int dx = 0; dx < aw; ++dx) {
            // The middle of the target pixel, in source pixels, less half a pixel; edges clamped.
            const double sx = std::clamp((dx + 0.5) * fw / aw - 0.5, 0.0, fw - 1.0);
            const double sy = std::clamp((dy + 0.5) * fh / ah - 0.5, 0.0, fh - 1.0);
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            uint32_t pixel = 0;
            for (int shift : {0, 8, 16}) {
                const double top = at(x0, y0, shift) * (1 - fx) + at(x0 + 1, y0, shift) * fx;
                const double bottom = at(x0, y0 + 1, shift) * (1 - fx) + at(x0 + 1, y0 + 1, shift) * fx;
                pixel |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
            }
            out[static_cast<size_t>(dy + fit.area.top) * ww + dx + fit.area.left] = pixel;
        }
    return out;
}

// The largest difference of one colour byte between two pictures (the unused top byte ignored).
inline int largestDifference(const uint32_t* a, const uint32_t* b, size_t count) {
    int most = 0;
    for (size_t i = 0; i < count; ++i)
        for (int shift : {0, 8, 16})
            most = std::max(
                most, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
    return most;
}

}  // namespace pelmo_test
