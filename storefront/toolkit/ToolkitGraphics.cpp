// The built-in graphics answers of the toolkit and the text shorthands over the current object.
#include "storefront/toolkit/ToolkitGraphics.h"

#include <algorithm>

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Library/LibraryItemCursors.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/toolkit/BlitTypes.h"

namespace {

// The font's own operations keep caches, so they are not const.
CFont* Mutable(const CFont* font) { return const_cast<CFont*>(font); }


// Fonts, sequences and the frame and font libraries are the graphics layer's; tiling repeats the
// texture with plain copies.
class BuiltInGraphics final : public ToolkitGraphics {
public:
    int32_t FontHeight(const CFont* font) override { return static_cast<int32_t>(Mutable(font)->GetHeight()); }
    int32_t LineHeight(const CFont* font) override { return Mutable(font)->GetLineHeight(); }
    int32_t GlyphHeight(const CFont* font) override
    {
        // Every glyph frame of a face is one box tall: an "A" tells it.
        const CFrame* glyph = Mutable(font)->GetGlyph8('A');
        // When the face has no 'A' glyph, the line height stands in for it.
        return glyph ? static_cast<int32_t>(glyph->GetHeight()) : LineHeight(font);
    }
    int32_t FontPointSize(const CFont* font) override { return font->GetPointSize(); }
    int32_t TextWidth(const CFont* font, const CRefString& text, int32_t n) override
    {
        return static_cast<int32_t>(Mutable(font)->GetStringWidth(text, n));
    }
    void DrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                  int32_t justification) override
    {
        Mutable(font)->DrawText(target, x, y, text, justification);
    }
    CRefString WrapText(const CFont* font, const CRefString& text, int32_t width) override
    {
        return Mutable(font)->WrapText(text, width);
    }
    int32_t WrappedHeight(const CFont* font, const CRefString& text, const TextLayout& layout) override
    {
        return Mutable(font)->GetWrappedHeight(text, layout);
    }
    int32_t WrappedWidth(const CFont* font, const CRefString& text, const TextLayout& layout) override
    {
        return Mutable(font)->GetWrappedWidth(text, layout);
    }
    int32_t DrawWrappedText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                            const TextLayout& layout) override
    {
        return Mutable(font)->DrawWrappedText(target, x, y, text, layout);
    }
    // A null sequence gives no frames, a rate of 0 and a null frame, so callers need not check for
    // it first.
    uint32_t SequenceFrameCount(const CSequence* sequence) override { return sequence ? sequence->GetFrameCount() : 0; }
    float SequenceFramesPerSecond(const CSequence* sequence) override
    {
        return sequence ? sequence->GetFramesPerSecond() : 0.0f;
    }
    CFrameInterface* SequenceFrame(const CSequence* sequence, uint32_t index) override
    {
        return sequence ? sequence->GetFrame(index) : nullptr;
    }
    ConverterRegistry* SequenceRegistry(const CSequence* sequence) override
    {
        // Without a sequence, the "Normal" blit type is used, and that can be null if it is not
        // registered.
        return sequence ? sequence->GetBlitRegistry() : FindBlitType("Normal");
    }
    Rect SequenceBounds(const CSequence* sequence) override
    {
        if (!sequence)
            return Rect{};
        Rect bounds;
        sequence->GetBounds(bounds);
        // A sequence without frames keeps the bounds' starting values, which enclose nothing.
        return bounds.x1 <= bounds.x2 && bounds.y1 <= bounds.y2 ? bounds : Rect{};
    }
    CFrameInterface* LibraryFrame(CFrameLibrary* library, const char* name) override
    {
        // A null library, null name or empty name gives null without a lookup.
        return library && name && *name ? library->GetFrameByName(name) : nullptr;
    }
    // The libraries' own rule applies: an entry named "none" in first place stands for none too.
    CFrameInterface* SkinFrame(int32_t index) override
    {
        // A negative index stands for no skin item and gives null without a lookup.
        return index < 0 ? nullptr
                         : static_cast<CFrame*>(ResolveLibraryItem(&GetFrameLibrary(), static_cast<uint32_t>(index)));
    }
    CFont* SkinFont(int32_t index) override
    {
        return index < 0 ? nullptr
                         : static_cast<CFont*>(ResolveLibraryItem(&GetFontLibrary(), static_cast<uint32_t>(index)));
    }
    void TileTexture(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest,
                     const Rect& source) override
    {
        // Textures and border pieces both tile with the "Normal" blit type.
        TileWithCopies(target, texture, dest, source, FindBlitType("Normal"));
    }
    void TileBorder(CFrameInterface& target, const CFrameInterface* piece, const Rect& dest,
                    const Rect& source) override
    {
        TileWithCopies(target, piece, dest, source, FindBlitType("Normal"));
    }
};

BuiltInGraphics g_builtIn;
// g_current starts at the built-in set and cannot become null, because SetToolkitGraphics maps
// null back to g_builtIn.
ToolkitGraphics* g_current = &g_builtIn;

// In C++, % can be negative for a negative v, so m is added before a second %: v -3 and m 8 give
// -3, then 5, then 5. m must be positive, which the caller checks.
int32_t PositiveModulo(int32_t v, int32_t m) { return ((v % m) + m) % m; }

}  // namespace

void TileWithCopies(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest, const Rect& source,
                    ConverterRegistry* registry)
{
    // Nothing is drawn without a texture or a registry, or when dest is empty.
    if (!texture || !registry || dest.IsEmpty())
        return;
    Rect texRect;
    texture->GetRect(texRect);
    const int32_t tw = texRect.Width();
    const int32_t th = texRect.Height();
    // A texture with no width or height would stop the loops from advancing, so it is rejected
    // here.
    if (tw <= 0 || th <= 0)
        return;
    // The texture pixel that lands on dest's top-left corner.
    const int32_t phaseX = PositiveModulo(source.x1, tw);
    const int32_t phaseY = PositiveModulo(source.y1, th);
    // Tiles start at or before dest's top-left corner and step by whole texture sizes until they
    // pass dest's far edges.
    for (int32_t y = dest.y1 - phaseY; y < dest.y2; y += th) {
        for (int32_t x = dest.x1 - phaseX; x < dest.x2; x += tw) {
            Rect d{x, y, x + tw, y + th};
            Rect s = texRect;
            // Trim the tile to dest, moving the source edges with it.
            if (d.x1 < dest.x1) { s.x1 += dest.x1 - d.x1; d.x1 = dest.x1; }
            if (d.y1 < dest.y1) { s.y1 += dest.y1 - d.y1; d.y1 = dest.y1; }
            if (d.x2 > dest.x2) { s.x2 -= d.x2 - dest.x2; d.x2 = dest.x2; }
            if (d.y2 > dest.y2) { s.y2 -= d.y2 - dest.y2; d.y2 = dest.y2; }
            target.Blit(texture, s, d, registry);
        }
    }
}

ToolkitGraphics& GetToolkitGraphics() { return *g_current; }

// Passing null restores the built-in graphics.
void SetToolkitGraphics(ToolkitGraphics* graphics) { g_current = graphics ? graphics : &g_builtIn; }

int32_t FontHeight(const CFont* font) { return font ? g_current->FontHeight(font) : 0; }

int32_t FontLineHeight(const CFont* font) { return font ? g_current->LineHeight(font) : 0; }

int32_t FontTextWidth(const CFont* font, const CRefString& text, int32_t n)
{
    return font ? g_current->TextWidth(font, text, n) : 0;
}

// The result is the width of the widest line, with lines split at '\n'. A null font gives 0.
int32_t FontMeasureTextWidth(const CFont* font, const CRefString& text)
{
    if (!font)
        return 0;
    int32_t widest = 0;
    uint32_t start = 0;
    const uint32_t length = text.Length();
    // Find gives a negative value when no '\n' is left, and the rest of the text is the last line.
    // A trailing '\n' adds an empty last line of width 0.
    while (start <= length) {
        int32_t end = text.Find(u'\n', start);
        const uint32_t stop = end < 0 ? length : static_cast<uint32_t>(end);
        CRefString line;
        text.Mid(start, stop - start, line);
        const int32_t w = g_current->TextWidth(font, line, -1);
        if (w > widest)
            widest = w;
        if (end < 0)
            break;
        start = stop + 1;
    }
    return widest;
}

int32_t FontGlyphHeight(const CFont* font) { return font ? g_current->GlyphHeight(font) : 0; }

int32_t FontClearLineSpacing(const CFont* font, int32_t spacing)
{
    const int32_t overhang = FontGlyphHeight(font) - FontLineHeight(font);
    return overhang > 0 ? std::max(spacing, overhang + spacing / 2) : spacing;
}

int32_t FontTextBlockHeight(const CFont* font, const CRefString& text, int32_t spacing)
{
    // Lines are counted as newlines plus one, so empty text counts as one line. "a\nb" with line
    // height 10 and spacing 2 gives 2 * 10 + 2 = 22. A null font has a line height of 0, which
    // leaves only the spacing.
    int32_t lines = 1;
    for (uint32_t i = 0; i < text.Length(); ++i)
        if (text.GetAt(i) == u'\n')
            ++lines;
    return lines * FontLineHeight(font) + (lines - 1) * spacing;
}

void FontDrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                  int32_t justification)
{
    if (font && !text.IsEmpty())
        g_current->DrawText(font, target, x, y, text, justification);
}

// The return value is the number of lines, split at '\n'. Each line moves y down by the line
// height plus spacing, the same step FontTextBlockHeight assumes.
int32_t FontDrawMultiLineText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y,
                              const CRefString& text, int32_t spacing, int32_t justification)
{
    if (!font || text.IsEmpty())
        return 0;
    int32_t lines = 0;
    uint32_t start = 0;
    const uint32_t length = text.Length();
    while (start <= length) {
        const int32_t end = text.Find(u'\n', start);
        const uint32_t stop = end < 0 ? length : static_cast<uint32_t>(end);
        CRefString line;
        text.Mid(start, stop - start, line);
        // An empty line draws nothing, because FontDrawText skips empty text, but it still counts
        // and still moves y down.
        FontDrawText(font, target, x, y, line, justification);
        ++lines;
        y += FontLineHeight(font) + spacing;
        if (end < 0)
            break;
        start = stop + 1;
    }
    return lines;
}
