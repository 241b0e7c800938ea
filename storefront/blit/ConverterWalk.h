// Per-call set-up shared by the converters: first pixels, row steps and the published alpha row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/ConverterRegistry.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"

// Plain rows: the pixel (x, y) lies at pixels + (rowOffset[y] + x) x bytes per pixel, and rows step by pitch.
struct PlainWalk {
    const uint8_t* source = nullptr;
    uint8_t* dest = nullptr;
    size_t sourceStep = 0;
    size_t destStep = 0;
    uint32_t width = 0;
    uint32_t rows = 0;

    // False when there is nothing to convert.
    bool Begin(const PixelView* s, const Rect& sr, const PixelView* d, const Rect& dr, uint32_t sourceBytes,
               uint32_t destBytes)
    {
        if (dr.x2 <= dr.x1 || dr.y2 <= dr.y1 || s->GetPixels() == nullptr || d->GetPixels() == nullptr)
            return false;
        width = static_cast<uint32_t>(dr.x2 - dr.x1);
        rows = static_cast<uint32_t>(dr.y2 - dr.y1);
        source = s->GetPixels() + (static_cast<size_t>(s->GetRowOffsets()[sr.y1]) + sr.x1) * sourceBytes;
        dest = d->GetPixels() + (static_cast<size_t>(d->GetRowOffsets()[dr.y1]) + dr.x1) * destBytes;
        sourceStep = static_cast<size_t>(s->GetPitch()) * sourceBytes;
        destStep = static_cast<size_t>(d->GetPitch()) * destBytes;
        return true;
    }

    void NextRow()
    {
        source += sourceStep;
        dest += destStep;
    }
};

// Publishes the registry's alpha row for the span routines while a converter blends.
class AlphaRowScope {
public:
    explicit AlphaRowScope(const ConverterRegistry* registry) : m_blend(!registry->IsOpaque())
    {
        if (m_blend)
            g_CurrentAlphaRow = GetAlphaRow(static_cast<uint32_t>(registry->GetAlpha255()));
    }
    ~AlphaRowScope()
    {
        if (m_blend)
            g_CurrentAlphaRow = nullptr;
    }
    AlphaRowScope(const AlphaRowScope&) = delete;
    AlphaRowScope& operator=(const AlphaRowScope&) = delete;
    bool Blends() const { return m_blend; }

private:
    bool m_blend;
};

// The 3-byte colour table an 8-bit source expands through: the registry's, or the source frame's own
// (at full strength only, unless frameAtAnyAlpha); null when neither holds colours.
inline const uint8_t* ColourTableFor(const PixelView* s, ConverterRegistry* registry, bool frameAtAnyAlpha = false)
{
    CPalette& own = registry->GetPalette();
    if (own.table != nullptr)
        return own.kind == CPalette::kColours ? own.table : nullptr;
    if (!frameAtAnyAlpha && !registry->IsOpaque())
        return nullptr;
    const CPalette* frames = s->GetPalette();
    if (frames != nullptr && frames->table != nullptr && frames->kind == CPalette::kColours)
        return frames->table;
    return nullptr;
}
