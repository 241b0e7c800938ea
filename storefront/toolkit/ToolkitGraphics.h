// What the window toolkit asks of fonts, cursor sequences, frame libraries and texture tiling,
// behind one replaceable object so that controls can be laid out and drawn with known metrics.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"
#include "storefront/blit/Rect.h"
#include "storefront/graphics/Font/CFont.h"

class CFont;
class CFrameInterface;
class CFrameLibrary;
class CSequence;
class ConverterRegistry;


class ToolkitGraphics {
public:
    virtual ~ToolkitGraphics() = default;

    // Fonts. A null font measures 0 and draws nothing.
    virtual int32_t FontHeight(const CFont* font) = 0;
    virtual int32_t LineHeight(const CFont* font) = 0;
    // What one drawn line covers: the glyphs' box, ascent and descent. It can be taller than the
    // line height the font advances by.
    virtual int32_t GlyphHeight(const CFont* font) = 0;
    // The point size rounded up to a whole number.
    virtual int32_t FontPointSize(const CFont* font) = 0;
    // Width of the first n characters (-1: all); line feeds and other codes below 20 add nothing.
    virtual int32_t TextWidth(const CFont* font, const CRefString& text, int32_t n) = 0;
    virtual void DrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                          int32_t justification) = 0;
    virtual CRefString WrapText(const CFont* font, const CRefString& text, int32_t width) = 0;
    // The layout carries the width, the line spacing, the justifications and the margins.
    virtual int32_t WrappedHeight(const CFont* font, const CRefString& text, const TextLayout& layout) = 0;
    virtual int32_t WrappedWidth(const CFont* font, const CRefString& text, const TextLayout& layout) = 0;
    virtual int32_t DrawWrappedText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y,
                                    const CRefString& text, const TextLayout& layout) = 0;

    // Cursor and picture sequences.
    virtual uint32_t SequenceFrameCount(const CSequence* sequence) = 0;
    virtual float SequenceFramesPerSecond(const CSequence* sequence) = 0;
    virtual CFrameInterface* SequenceFrame(const CSequence* sequence, uint32_t index) = 0;
    virtual ConverterRegistry* SequenceRegistry(const CSequence* sequence) = 0;
    // The union of the sequence's frame rectangles.
    virtual Rect SequenceBounds(const CSequence* sequence) = 0;

    // A frame of a frame library by name, loading it when needed; null when absent.
    virtual CFrameInterface* LibraryFrame(CFrameLibrary* library, const char* name) = 0;
    // As LibraryFrame, except that a name the library lacks gives its first frame (null only for an
    // empty library) where the implementation knows the library's entries.
    virtual CFrameInterface* LibraryFrameOrFirst(CFrameLibrary* library, const char* name)
    {
        return LibraryFrame(library, name);
    }
    // Frames and fonts of skins: the entries of the frame and font libraries at these indices;
    // null for none (-1) and for an entry that did not load.
    virtual CFrameInterface* SkinFrame(int32_t index) = 0;
    virtual CFont* SkinFont(int32_t index) = 0;

    // Repeats the texture over dest; source gives the phase (the texture pixel at dest's corner).
    virtual void TileTexture(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest,
                             const Rect& source) = 0;
    // Repeats a border piece along an edge strip.
    virtual void TileBorder(CFrameInterface& target, const CFrameInterface* piece, const Rect& dest,
                            const Rect& source) = 0;
};

ToolkitGraphics& GetToolkitGraphics();
// Null restores the built-in one. The caller keeps ownership.
void SetToolkitGraphics(ToolkitGraphics* graphics);

// Shorthands over the current object.
int32_t FontHeight(const CFont* font);
int32_t FontLineHeight(const CFont* font);
int32_t FontTextWidth(const CFont* font, const CRefString& text, int32_t n = -1);
// The widest of the lines separated by line feeds.
int32_t FontMeasureTextWidth(const CFont* font, const CRefString& text);
int32_t FontGlyphHeight(const CFont* font);
// The spacing between lines that keeps each line's glyphs off the next: the given spacing, or,
// where the glyphs reach further below the line height, that overhang plus half the given
// spacing as a margin.
int32_t FontClearLineSpacing(const CFont* font, int32_t spacing);
// L lines: L x line height + (L - 1) x spacing.
int32_t FontTextBlockHeight(const CFont* font, const CRefString& text, int32_t spacing);
void FontDrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                  int32_t justification);
// Splits at line feeds; answers the number of lines drawn.
int32_t FontDrawMultiLineText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y,
                              const CRefString& text, int32_t spacing, int32_t justification);
