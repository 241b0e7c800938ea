// The frame pixel-format word: one depth bit and the run-length flags, shared by frames and converters.
#pragma once

#include <cstdint>

namespace PixelFormat {

constexpr uint32_t kRunLength8 = 0x0002;    // 8-bit rows spread over up to five code planes
constexpr uint32_t kRunLengthWide = 0x0004; // 16/24-bit rows: an opaque and an edge plane
constexpr uint32_t kSelectFlag = 0x0008;    // takes part in selection keys; no routine uses it
constexpr uint32_t kDepth8 = 0x0020;
constexpr uint32_t kDepth16 = 0x0040;
constexpr uint32_t kDepth24 = 0x0080;
constexpr uint32_t kDepth32 = 0x0100;
constexpr uint32_t kBorrowed = 0x4000;      // planes point into a file image and are not freed
constexpr uint32_t kDepthMask = 0x01E0;
constexpr uint32_t kFlagMask = 0x000E;
constexpr uint32_t kFreedMask = 0x01E6;     // what freeing the pixels clears besides kBorrowed

inline uint32_t BitsPerPixel(uint32_t format)
{
    switch (format & kDepthMask) {
    case kDepth8: return 8;
    case kDepth16: return 16;
    case kDepth24: return 24;
    case kDepth32: return 32;
    default: return 0;
    }
}

inline uint32_t DepthBits(uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 8: return kDepth8;
    case 16: return kDepth16;
    case 24: return kDepth24;
    case 32: return kDepth32;
    default: return 0;
    }
}

} // namespace PixelFormat
