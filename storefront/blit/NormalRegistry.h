// The "Normal" blit type: plain copies and format conversions, and run-length source decoding.
#pragma once

#include "storefront/blit/ConverterRegistry.h"

class NormalRegistry : public ConverterRegistry {
public:
    // Registers the SIMD form of the run-length 16-to-16 routine when the processor check allows it.
    NormalRegistry();
    ~NormalRegistry() override;

    // The one process-wide instance, made on first use.
    static NormalRegistry& Instance();

    bool UsesSimd() const { return m_simd; }

private:
    bool m_simd = false;
};

// The routines "Normal" registers, by pair.
namespace NormalRoutines {
void Copy8To8(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Index8To565(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Index8To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Index8To32(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb565ToIndex(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Copy16To16(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb565To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb565To32(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb24ToIndex(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb24To565(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Copy24To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb24To32(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Rgb32To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Copy32To32(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength8To8(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength8To565(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength16To16(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
// The four-lane family in the instruction-set form chosen at the call (ChosenBlitForm), and in each form.
void RunLength16To16Simd(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength16To16Sse2(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength16To16Avx2(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
// What a registry registers for 16/4 -> 16, chosen once when it is built: the plain family, or the
// four-lane family in the form chosen now (so no draw asks the processor record again).
ConverterRoutine RunLength16To16For(bool simd);
void RunLength16To24(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RunLength16To32(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
} // namespace NormalRoutines
