// The tiling registries: power-of-two wrapping copies (both axes, columns only, rows only), the
// texture recolouring of run-length frames, and repetition of a whole source of any size.
#pragma once

#include <cstdint>

#include "storefront/blit/ConverterRegistry.h"

class PixelView;
struct Rect;

// Wraps both axes; also recolours run-length 16-bit frames with a texture.
class TileRegistry : public ConverterRegistry {
public:
    TileRegistry();
    ~TileRegistry() override;
    static TileRegistry& Instance();
};

// Wraps columns only; the destination rectangle's rows must lie within the source.
class HorizontalTileRegistry : public ConverterRegistry {
public:
    HorizontalTileRegistry();
    ~HorizontalTileRegistry() override;
    static HorizontalTileRegistry& Instance();
};

// Wraps rows only; each row copies from column 0.
class VerticalTileRegistry : public ConverterRegistry {
public:
    VerticalTileRegistry();
    ~VerticalTileRegistry() override;
    static VerticalTileRegistry& Instance();
};

// Repeats the whole source, of any size and kind, through "Normal".
class RepeatTileRegistry : public ConverterRegistry {
public:
    RepeatTileRegistry();
    ~RepeatTileRegistry() override;
    static RepeatTileRegistry& Instance();
};

// The names the window toolkit knows them by: textures and backgrounds, and skin border strips.
using TilingRegistry = TileRegistry;
using BorderTilingRegistry = RepeatTileRegistry;

// floor(log2(size)); 0 for sizes 0 and 1.
uint32_t SizeShift(uint32_t size);

namespace TileRoutines {
template <uint32_t Bytes>
void WrapBoth(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template <uint32_t Bytes>
void WrapColumns(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template <uint32_t Bytes>
void WrapRows(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Recolour(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Repeat(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
} // namespace TileRoutines
