// Colour tables: creation by kind, entries, nearest-colour search, the 5-6-5 map and brightness remaps.
#include "storefront/blit/CPalette.h"

#include <cstring>

#include "storefront/blit/BlitTables.h"

namespace {

// Squares of 0 to 255. The largest weighted distance, 100 x 65,025 = 6,502,500, fits in 32 bits.
struct Squares {
    uint32_t v[256];
    constexpr Squares() : v()
    {
        for (uint32_t i = 0; i < 256; ++i)
            v[i] = i * i;
    }
};
constexpr Squares kSquares{};

uint32_t AbsDiff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// Kind-1 search over entries first .. end - 1; lowest index wins ties, an exact match stops at once.
uint32_t NearestEntry(const uint8_t* table, uint32_t red, uint32_t green, uint32_t blue, uint32_t first, uint32_t end)
{
    // Clamping end keeps reads inside the 768-byte colour table. If first is at or past end, the
    // loop is empty and the answer is 0.
    if (end > 256)
        end = 256;
    // Starting at the maximum ensures the first examined entry is always taken.
    uint32_t best = 0xFFFFFFFFu;
    uint32_t bestIndex = 0;
    for (uint32_t i = first; i < end; ++i) {
        const uint8_t* e = table + 3 * i;
        // Entries are stored blue, green, red, so e[2] is red. An entry off by 10 in red alone
        // scores 30 x 100 = 3,000.
        uint32_t distance = 30 * kSquares.v[AbsDiff(e[2], red & 255)] + 59 * kSquares.v[AbsDiff(e[1], green & 255)] +
                            11 * kSquares.v[AbsDiff(e[0], blue & 255)];
        // The strict comparison keeps the earlier index on equal distances.
        if (distance < best) {
            best = distance;
            bestIndex = i;
            if (distance == 0)
                break;
        }
    }
    return bestIndex & 255;
}

} // namespace

uint32_t ColourDistance(uint32_t r1, uint32_t g1, uint32_t b1, uint32_t r2, uint32_t g2, uint32_t b2)
{
    return 30 * kSquares.v[AbsDiff(r1 & 255, r2 & 255)] + 59 * kSquares.v[AbsDiff(g1 & 255, g2 & 255)] +
           11 * kSquares.v[AbsDiff(b1 & 255, b2 & 255)];
}

// Kinds 3 and 4 have a size but no entry access or search. Any other kind has size 0 and so gets
// no table.
uint32_t CPalette::SizeOfKind(uint32_t kind)
{
    switch (kind) {
    case kColours: return 768;
    case kRemap: return 256;
    case kQuads: return 1024;
    case kShade: return 65536;
    case kMap555: return 32768;
    case kCache555: return 32768;
    case kMap565: return 65536;
    default: return 0;
    }
}

CPalette& CPalette::operator=(const CPalette& other)
{
    // Self-assignment or a source without a table leaves this palette unchanged. Otherwise the
    // kind and bytes are copied, but the source pointer is not.
    if (this == &other || other.table == nullptr)
        return *this;
    Create(other.kind);
    if (table != nullptr)
        std::memcpy(table, other.table, SizeOfKind(other.kind));
    return *this;
}

void CPalette::Create(uint32_t newKind)
{
    // Recreating the same kind keeps the existing table and its contents untouched; kNone always
    // frees the table.
    if (newKind != kind || newKind == kNone)
        Free();
    kind = newKind;
    uint32_t size = SizeOfKind(newKind);
    if (table != nullptr || size == 0)
        return;
    // An allocation failure leaves the palette without a table: every search then answers 0.
    table = static_cast<uint8_t*>(std::malloc(size));
    if (table == nullptr)
        return;
    // For kRemap this is the identity map; a larger table repeats 0 to 255 in every 256-byte
    // block.
    for (uint32_t i = 0; i < size; ++i)
        table[i] = static_cast<uint8_t>(i);
}

void CPalette::SetEntry(uint32_t index, uint32_t red, uint32_t green, uint32_t blue)
{
    // Only a kColours table takes entries. Each channel is stored truncated to its low eight bits.
    if (table == nullptr || kind != kColours || index > 255)
        return;
    table[3 * index] = static_cast<uint8_t>(blue);
    table[3 * index + 1] = static_cast<uint8_t>(green);
    table[3 * index + 2] = static_cast<uint8_t>(red);
}

void CPalette::GetEntry(uint32_t index, uint32_t& red, uint32_t& green, uint32_t& blue) const
{
    // The outputs are zeroed first, so a refused read yields black.
    red = green = blue = 0;
    if (table == nullptr || kind != kColours || index > 255)
        return;
    blue = table[3 * index];
    green = table[3 * index + 1];
    red = table[3 * index + 2];
}

uint32_t CPalette::FindNearest(uint32_t red, uint32_t green, uint32_t blue, uint32_t first, uint32_t end)
{
    if (table == nullptr)
        return 0;
    switch (kind) {
    case kColours:
        return NearestEntry(table, red, green, blue, first, end);
    case kMap555:
        return table[PackRgb555(red, green, blue)];
    case kCache555: {
        uint32_t slot = PackRgb555(red, green, blue);
        // A non-zero slot is a cached answer. The search covers entries 1 to 254 only, so it never
        // stores 0 and a searched slot stays cached.
        if (table[slot] != 0)
            return table[slot];
        // Without a kColours source there is nothing to search, and 0 is returned without being
        // cached.
        if (source == nullptr || source->table == nullptr || source->kind != kColours)
            return 0;
        uint32_t found = NearestEntry(source->table, red, green, blue, 1, 255);
        table[slot] = static_cast<uint8_t>(found);
        return found;
    }
    case kMap565:
        return table[PackRgb565(red, green, blue)];
    default:
        return 0;
    }
}

void CPalette::Build565ToIndexMap(CPalette& target, const CPalette& source)
{
    // The output order r x 2048 + g x 32 + b matches PackRgb565. Each cell searches the colour at
    // the bottom of its step (r x 8, g x 4, b x 8), which comes to 65,536 searches.
    target.Create(kMap565);
    target.source = &source;
    // source is set even when allocation fails. Without a colour source, every cell is 0.
    if (target.table == nullptr)
        return;
    uint8_t* out = target.table;
    bool hasColours = source.table != nullptr && source.kind == kColours;
    for (uint32_t r = 0; r < 32; ++r)
        for (uint32_t g = 0; g < 64; ++g)
            for (uint32_t b = 0; b < 32; ++b)
                *out++ = hasColours ? static_cast<uint8_t>(NearestEntry(source.table, r * 8, g * 4, b * 8, 0, 256)) : 0;
}

void CPalette::BuildBrightnessRemap(const CPalette& sourcePalette, int32_t factor, int32_t, int32_t, uint32_t first,
                                    uint32_t end, uint32_t searchFirst, uint32_t searchEnd, CPalette* searchPalette)
{
    Create(kRemap);
    if (table == nullptr)
        return;
    // The identity fill makes every entry outside first..end map to itself. The same holds for all
    // entries when factor is 128 or no search is possible.
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    if (end > 256)
        end = 256;
    const CPalette& search = searchPalette != nullptr ? *searchPalette : sourcePalette;
    bool canSearch = search.table != nullptr && search.kind == kColours && sourcePalette.table != nullptr &&
                     sourcePalette.kind == kColours;
    for (uint32_t i = first; i < end; ++i) {
        if (factor == 128 || !canSearch)
            continue;
        uint32_t r, g, b;
        sourcePalette.GetEntry(i, r, g, b);
        float h, s, l;
        RgbToHsl(r / 255.0f, g / 255.0f, b / 255.0f, h, s, l);
        // factor is in 128ths: 192 turns lightness 0.6 into 0.9, and 64 halves it.
        l *= static_cast<float>(factor) / 128.0f;
        float fr, fg, fb;
        HslToRgb(h, s, l, fr, fg, fb);
        // Lightness above 1 can push channels past 1. Clamping keeps each level within 0 to 255.
        Clamp01(fr, fg, fb);
        // Rounds to the nearest of the 256 levels.
        auto level = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
        table[i] = static_cast<uint8_t>(NearestEntry(search.table, level(fr), level(fg), level(fb), searchFirst, searchEnd));
    }
}

void RgbToHsl(float r, float g, float b, float& hue, float& saturation, float& lightness)
{
    float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    // For pure red (1, 0, 0): lightness is 0.5, saturation is 1 / 1 = 1, and hue is 0.
    lightness = (mx + mn) / 2.0f;
    if (mx == mn) {
        saturation = 0.0f;
        hue = 0.0f;
        return;
    }
    float delta = mx - mn;
    // The divisor depends on which half of the lightness range the colour lies in.
    saturation = lightness <= 0.5f ? delta / (mx + mn) : delta / (2.0f - mx - mn);
    if (r == mx)
        hue = (g - b) / delta;
    else if (g == mx)
        hue = 2.0f + (b - r) / delta;
    else
        hue = 4.0f + (r - g) / delta;
    hue *= 60.0f;
    // When blue exceeds green with red largest, (g - b) is negative, so the hue wraps into 0 to
    // 360.
    if (hue < 0.0f)
        hue += 360.0f;
}

namespace {
float HueValue(float m1, float m2, float h)
{
    // Callers pass hue plus or minus 120 with hue in 0 to 360, so one turn of wrapping is enough.
    if (h > 360.0f)
        h -= 360.0f;
    if (h < 0.0f)
        h += 360.0f;
    // The value rises over the first 60 degrees, holds at m2 until 180, falls until 240, and stays
    // at m1 after that.
    if (h < 60.0f)
        return m1 + (m2 - m1) * h / 60.0f;
    if (h < 180.0f)
        return m2;
    if (h < 240.0f)
        return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    return m1;
}
} // namespace

void HslToRgb(float hue, float saturation, float lightness, float& r, float& g, float& b)
{
    // m2 and m1 are computed before the grey check, which then returns lightness for all three
    // channels.
    float m2 = lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    float m1 = 2.0f * lightness - m2;
    if (saturation == 0.0f) {
        r = g = b = lightness;
        return;
    }
    r = HueValue(m1, m2, hue + 120.0f);
    g = HueValue(m1, m2, hue);
    b = HueValue(m1, m2, hue - 120.0f);
}

void Clamp01(float& r, float& g, float& b)
{
    auto clamp = [](float& v) { v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    clamp(r);
    clamp(g);
    clamp(b);
}

CPalette& GetDefaultPalette()
{
    // Starts with kind kNone and no table, so a search on it answers 0 until a table is created.
    static CPalette palette;
    return palette;
}
