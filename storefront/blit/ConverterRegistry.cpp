// Converter registry: registration, lookup, the one-pair selection cache and the alpha level.
#include "storefront/blit/ConverterRegistry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/PixelView.h"

// Frees the entry block with free because Register allocates it with malloc, zeroes the counts
// alongside it, and releases the registry's own palette as well.
ConverterRegistry::~ConverterRegistry()
{
    std::free(m_entries);
    m_entries = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_palette.Free();
}

// The base registry offers no extra selection and always answers null.
ConverterRoutine ConverterRegistry::SelectExtra(const PixelView*, const PixelView*) { return nullptr; }

// Caches one format pair. The key puts the masked source format in the high half and the masked
// destination format in the low half, and a repeat of the last key returns the last routine
// without walking the table.
ConverterRoutine ConverterRegistry::SelectFor(const PixelView* source, const PixelView* dest)
{
    uint32_t sf = source->GetFormat();
    uint32_t df = dest->GetFormat();
    uint32_t key = ((sf & 0x1EE) << 16) + (df & 0x1EE);
    if (key == m_cachedKey)
        return m_cachedRoutine;
    // On a miss the table is searched by bits per pixel and flag bits of each side; a null result
    // is cached too, so an unmatched pair is not searched again until the key changes.
    ConverterRoutine routine = Lookup(PixelFormat::BitsPerPixel(sf), sf & PixelFormat::kFlagMask,
                                      PixelFormat::BitsPerPixel(df), df & PixelFormat::kFlagMask);
    m_cachedKey = key;
    m_cachedRoutine = routine;
    return routine;
}

CPalette& ConverterRegistry::GetPalette() { return m_palette; }

// Copies the float's bit pattern into an integer and writes it least significant byte first, so
// the stored order is the same on any host.
void ConverterRegistry::WriteAlpha(uint8_t bytes[4]) const
{
    uint32_t raw;
    std::memcpy(&raw, &m_alpha, 4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
}

void ConverterRegistry::ReadAlpha(const uint8_t bytes[4])
{
    // The top byte is widened before its shift so that 255 shifted by 24 stays in unsigned range
    // rather than overflowing a promoted int.
    uint32_t raw = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    float a;
    std::memcpy(&a, &raw, 4);
    // Goes through SetAlpha so the clamped level and plane shift follow the value read, not just
    // the raw float.
    SetAlpha(a);
}

bool ConverterRegistry::IsOneToOne() const { return true; }

void ConverterRegistry::Register(uint32_t sourceBits, uint32_t sourceFlags, uint32_t destBits, uint32_t destFlags,
                                 ConverterRoutine routine)
{
    // A pair already present has its routine replaced in place, so each pair holds at most one
    // entry and Lookup's first match is the only one.
    for (uint32_t i = 0; i < m_count; ++i) {
        ConverterEntry& e = m_entries[i];
        if (e.sourceBits == sourceBits && e.sourceFlags == sourceFlags && e.destBits == destBits &&
            e.destFlags == destFlags) {
            e.routine = routine;
            return;
        }
    }
    if (m_capacity < m_count + 1) {
        // Grows by a fifth, truncated, but by at least one entry: capacities run 0, 1, 2 and so on
        // by one up to 10, then 12, 14.
        uint32_t grown = static_cast<uint32_t>(static_cast<float>(m_capacity) * 1.2f);
        uint32_t capacity = grown > m_count + 1 ? grown : m_count + 1;
        auto* block = static_cast<ConverterEntry*>(std::malloc(capacity * sizeof(ConverterEntry)));
        // If the block cannot be allocated, the old table stays as it was and this routine is
        // simply not registered.
        if (block == nullptr)
            return;
        if (m_count != 0)
            std::memcpy(block, m_entries, m_count * sizeof(ConverterEntry));
        std::free(m_entries);
        m_entries = block;
        m_capacity = capacity;
    }
    m_entries[m_count++] = ConverterEntry{sourceBits, sourceFlags, destBits, destFlags, routine};
}

ConverterRoutine ConverterRegistry::Lookup(uint32_t sourceBits, uint32_t sourceFlags, uint32_t destBits,
                                           uint32_t destFlags) const
{
    // Linear scan in registration order; the answer is null when no entry matches all four values.
    for (uint32_t i = 0; i < m_count; ++i) {
        const ConverterEntry& e = m_entries[i];
        if (e.sourceBits == sourceBits && e.sourceFlags == sourceFlags && e.destBits == destBits &&
            e.destFlags == destFlags)
            return e.routine;
    }
    return nullptr;
}

void ConverterRegistry::SetAlpha(float a)
{
    // The raw value is kept unclamped, so GetAlpha and IsOpaque see exactly what was set.
    m_alpha = a;
    // Levels outside 0..255 (alphas outside 0..1, or a NaN read from a stream) would index past the
    // 256-entry tables, so the level is clamped; a NaN counts as 0.
    float scaled = a * 255.0f;
    int32_t level = 0;
    // Example: 0.5 scales to 127.5, which nearbyint rounds to 128 under the default
    // round-to-nearest-even mode; 0.002 scales to 0.51 and becomes level 1.
    if (scaled >= 255.0f)
        level = 255;
    else if (scaled > 0.0f)
        level = static_cast<int32_t>(std::nearbyint(scaled));
    m_alpha255 = level;
    // The plane shift is derived from the same clamped level, so it stays in step with
    // GetAlpha255.
    m_planeShift = ::GetPlaneShift(static_cast<uint32_t>(level));
}
