// A table of pixel routines for one blit type, keyed by source and destination format, with one alpha.
#pragma once

#include <cstdint>

#include "storefront/blit/CPalette.h"

class PixelView;
class ConverterRegistry;
struct Rect;

// Rectangles arrive clipped and local to each frame; the row count and width come from destRect.
using ConverterRoutine = void (*)(const PixelView* source, const Rect* sourceRect, const PixelView* dest,
                                  const Rect* destRect, ConverterRegistry* registry);

struct ConverterEntry {
    uint32_t sourceBits;
    uint32_t sourceFlags;
    uint32_t destBits;
    uint32_t destFlags;
    ConverterRoutine routine;
};

class ConverterRegistry {
public:
    ConverterRegistry() = default;
    virtual ~ConverterRegistry() = 0;
    ConverterRegistry(const ConverterRegistry&) = delete;
    ConverterRegistry& operator=(const ConverterRegistry&) = delete;

    virtual ConverterRoutine SelectExtra(const PixelView* source, const PixelView* dest);
    virtual ConverterRoutine SelectFor(const PixelView* source, const PixelView* dest);
    virtual CPalette& GetPalette();
    // The alpha travels as its four raw float bytes (little-endian).
    virtual void WriteAlpha(uint8_t bytes[4]) const;
    virtual void ReadAlpha(const uint8_t bytes[4]);
    virtual bool IsOneToOne() const;

    void Register(uint32_t sourceBits, uint32_t sourceFlags, uint32_t destBits, uint32_t destFlags,
                  ConverterRoutine routine);
    ConverterRoutine Lookup(uint32_t sourceBits, uint32_t sourceFlags, uint32_t destBits, uint32_t destFlags) const;

    void SetAlpha(float a);
    float GetAlpha() const { return m_alpha; }
    int32_t GetAlpha255() const { return m_alpha255; }
    uint32_t GetPlaneShift() const { return m_planeShift; }
    // Opaque means exactly 1.0; every other value, NaN included, blends.
    bool IsOpaque() const { return m_alpha == 1.0f; }

    uint32_t GetEntryCount() const { return m_count; }
    uint32_t GetEntryCapacity() const { return m_capacity; }
    uint32_t GetCachedKey() const { return m_cachedKey; }

protected:
    CPalette m_palette;

private:
    ConverterEntry* m_entries = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    float m_alpha = 1.0f;
    uint32_t m_planeShift = 0;
    int32_t m_alpha255 = 255;
    uint32_t m_cachedKey = 0;
    ConverterRoutine m_cachedRoutine = nullptr;
};
