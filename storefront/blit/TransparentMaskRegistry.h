// The "Transparent Mask" blit type: colour 0 is a hole, and 24-bit two-plane sources are decoded.
#pragma once

#include "storefront/blit/ConverterRegistry.h"

class PixelView;
struct Rect;

class TransparentMaskRegistry : public ConverterRegistry {
public:
    // Completes the span tables before it registers, so it may be the first registry made.
    TransparentMaskRegistry();
    ~TransparentMaskRegistry() override;

    // The one process-wide instance, made on first use.
    static TransparentMaskRegistry& Instance();

    bool UsesSimd() const { return m_simd; }

private:
    bool m_simd = false;
};

// The routines of its own, by pair; the other pairs are "Normal"'s.
namespace TransparentMaskRoutines {
void Index8To8(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Index8To565(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Index8To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Index8To32(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb565To565(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb565To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength24To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength24To32(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
} // namespace TransparentMaskRoutines
