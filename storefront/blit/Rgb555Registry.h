// The registries that write 16-bit destinations as 5-5-5: the plain conversion, and saturating
// brightening and darkening by a process-wide amount.
#pragma once

#include <cstdint>

#include "storefront/blit/ConverterRegistry.h"

class PixelView;
struct Rect;

class Rgb555Registry : public ConverterRegistry {
public:
    Rgb555Registry();
    ~Rgb555Registry() override;
    static Rgb555Registry& Instance();
    bool UsesSimd() const { return m_simd; }

private:
    bool m_simd = false;
};

class AdditiveRegistry : public ConverterRegistry {
public:
    AdditiveRegistry();
    ~AdditiveRegistry() override;
    static AdditiveRegistry& Instance();
};

class SubtractiveRegistry : public ConverterRegistry {
public:
    SubtractiveRegistry();
    ~SubtractiveRegistry() override;
    static SubtractiveRegistry& Instance();
};

// The amounts the additive and subtractive routines move every 5-bit channel by; kept within 0 to 32,
// the reach of the 64-entry saturation tables. Both start at 0.
void SetAdditiveAmount(uint32_t amount);
uint32_t GetAdditiveAmount();
void SetSubtractiveAmount(uint32_t amount);
uint32_t GetSubtractiveAmount();

// The 5-6-5 to 5-5-5 step on one pixel: red and blue kept, green's lowest bit dropped.
inline uint32_t Rgb565To555Pixel(uint32_t s) { return ((s >> 1) & 0x7FE0) | (s & 0x1F); }

namespace Rgb555Routines {
void Index8To555(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb24To555(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb565To555(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb565To555Simd(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void AddAmount(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void SubtractAmount(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
// Row forms of the conversion, for tests and benchmarks: both write exactly count pixels.
void Convert565To555RowPlain(uint8_t* dest, const uint8_t* source, uint32_t count);
void Convert565To555RowSse2(uint8_t* dest, const uint8_t* source, uint32_t count);
} // namespace Rgb555Routines
