// What the window toolkit draws from while a menu runs: pictures named without a library come from
// the library's frame library.
#pragma once

#include "storefront/toolkit/ToolkitGraphics.h"

// Forms and the catalogue name their pictures without a frame library; during a menu session those
// names mean the library's one frame library. Everything else is the toolkit's own answer.
class MenuToolkitGraphics final : public ToolkitGraphics {
public:
    explicit MenuToolkitGraphics(ToolkitGraphics& toolkit) : m_toolkit(toolkit) {}

    int32_t FontHeight(const CFont* font) override { return m_toolkit.FontHeight(font); }
    int32_t LineHeight(const CFont* font) override { return m_toolkit.LineHeight(font); }
    int32_t GlyphHeight(const CFont* font) override { return m_toolkit.GlyphHeight(font); }
    int32_t FontPointSize(const CFont* font) override { return m_toolkit.FontPointSize(font); }
    int32_t TextWidth(const CFont* font, const CRefString& text, int32_t n) override {
        return m_toolkit.TextWidth(font, text, n);
    }
    void DrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                  int32_t justification) override {
        m_toolkit.DrawText(font, target, x, y, text, justification);
    }
    CRefString WrapText(const CFont* font, const CRefString& text, int32_t width) override {
        return m_toolkit.WrapText(font, text, width);
    }
    int32_t WrappedHeight(const CFont* font, const CRefString& text, const TextLayout& layout) override {
        return m_toolkit.WrappedHeight(font, text, layout);
    }
    int32_t WrappedWidth(const CFont* font, const CRefString& text, const TextLayout& layout) override {
        return m_toolkit.WrappedWidth(font, text, layout);
    }
    int32_t DrawWrappedText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                            const TextLayout& layout) override {
        return m_toolkit.DrawWrappedText(font, target, x, y, text, layout);
    }

    uint32_t SequenceFrameCount(const CSequence* sequence) override { return m_toolkit.SequenceFrameCount(sequence); }
    float SequenceFramesPerSecond(const CSequence* sequence) override {
        return m_toolkit.SequenceFramesPerSecond(sequence);
    }
    CFrameInterface* SequenceFrame(const CSequence* sequence, uint32_t index) override {
        return m_toolkit.SequenceFrame(sequence, index);
    }
    ConverterRegistry* SequenceRegistry(const CSequence* sequence) override { return m_toolkit.SequenceRegistry(sequence); }
    Rect SequenceBounds(const CSequence* sequence) override { return m_toolkit.SequenceBounds(sequence); }

    CFrameInterface* LibraryFrame(CFrameLibrary* library, const char* name) override;
    // Forms show the library's first frame for a picture name the library lacks.
    CFrameInterface* LibraryFrameOrFirst(CFrameLibrary* library, const char* name) override;
    CFrameInterface* SkinFrame(int32_t index) override { return m_toolkit.SkinFrame(index); }
    CFont* SkinFont(int32_t index) override { return m_toolkit.SkinFont(index); }

    void TileTexture(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest,
                     const Rect& source) override {
        m_toolkit.TileTexture(target, texture, dest, source);
    }
    void TileBorder(CFrameInterface& target, const CFrameInterface* piece, const Rect& dest,
                    const Rect& source) override {
        m_toolkit.TileBorder(target, piece, dest, source);
    }

private:
    ToolkitGraphics& m_toolkit;
};

// Puts the library's answers in place over the toolkit's own, and takes them away again.
void UseMenuToolkitGraphics();
void DropMenuToolkitGraphics();
