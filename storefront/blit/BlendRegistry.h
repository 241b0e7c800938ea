// The blend blit types: "Blend Black Bias" and "Blend Test Light" (BlendRegistry) and "Blend Amplify Light".
#pragma once

#include <cstdint>

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/blit/SpanRoutines.h"

class PixelView;
struct Rect;

// The five level tables of one registry class: level 0 looks up P[s x 256 + d], level k P[Rk[s] + d],
// P being the registry palette table the converter publishes.
struct BlendLevelTables {
    SpanTable<LiteralSpan> literal[5];
    SpanTable<RepeatSpan> repeat[5];
};

class BlendRegistry : public ConverterRegistry {
public:
    BlendRegistry();
    ~BlendRegistry() override;

    // The two process-wide instances, made on first use.
    static BlendRegistry& BlackBias();
    static BlendRegistry& TestLight();

    static const BlendLevelTables& LevelTables();
    bool UsesSimd() const { return m_simd; }

private:
    bool m_simd = false;
};

class AmplifyBlendRegistry : public ConverterRegistry {
public:
    AmplifyBlendRegistry();
    ~AmplifyBlendRegistry() override;

    static AmplifyBlendRegistry& Instance();

    static const BlendLevelTables& LevelTables();
    bool UsesSimd() const { return m_simd; }

private:
    bool m_simd = false;
};

// The amplify step on one 5-6-5 destination pixel d by source s: per channel
// min(31, trunc(x + x y / 31 + 0.5)) on the 5-bit values (green's top five bits; its lowest bit ends 0).
uint32_t Amplify565(uint32_t d, uint32_t s);

// Row k of the level offset tables (k = 1 to 4): entry s is the byte offset of the palette-table row
// that stands for source index s at that level.
const uint32_t* GetLevelOffsets(uint32_t k);

namespace BlendRoutines {
void PaletteTableBlend8(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void RoundingBlend16(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void FiveLevel8(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void FiveLevel8Amplify(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Amplify16(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Amplify16Simd(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
} // namespace BlendRoutines
