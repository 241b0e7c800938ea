// What the window toolkit draws from while a menu runs: the library's sequences, frames and fonts.
#pragma once

#include "storefront/toolkit/ToolkitGraphics.h"

// Sequences, library frames and the frames and fonts skins name come from the graphics layer's
// libraries; text and tiling stay with the toolkit's own answers, to which they are passed on.
class MenuToolkitGraphics final : public ToolkitGraphics {
public:
    explicit MenuToolkitGraphics(ToolkitGraphics& text) : m_text(text) {}

    int32_t FontHeight(const CFont* font) override { return m_text.FontHeight(font); }
    int32_t LineHeight(const CFont* font) override { return m_text.LineHeight(font); }
    int32_t FontPointSize(const CFont* font) override { return m_text.FontPointSize(font); }
    int32_t TextWidth(const CFont* font, const CRefString& text, int32_t n) override {
        return m_text.TextWidth(font, text, n);
    }
    void DrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                  int32_t justification) override {
        m_text.DrawText(font, target, x, y, text, justification);
    }
    CRefString WrapText(const CFont* font, const CRefString& text, int32_t width) override {
        return m_text.WrapText(font, text, width);
    }
    int32_t WrappedHeight(const CFont* font, const CRefString& text, const TextLayout& layout) override {
        return m_text.WrappedHeight(font, text, layout);
    }
    int32_t WrappedWidth(const CFont* font, const CRefString& text, const TextLayout& layout) override {
        return m_text.WrappedWidth(font, text, layout);
    }
    int32_t DrawWrappedText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                            const TextLayout& layout) override {
        return m_text.DrawWrappedText(font, target, x, y, text, layout);
    }

    uint32_t SequenceFrameCount(const CSequence* sequence) override;
    float SequenceFramesPerSecond(const CSequence* sequence) override;
    CFrameInterface* SequenceFrame(const CSequence* sequence, uint32_t index) override;
    ConverterRegistry* SequenceRegistry(const CSequence* sequence) override;
    Rect SequenceBounds(const CSequence* sequence) override;

    CFrameInterface* LibraryFrame(CFrameLibrary* library, const char* name) override;
    CFrameInterface* SkinFrame(const char* name) override;
    CFont* SkinFont(const char* name) override;

    void TileTexture(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest,
                     const Rect& source) override {
        m_text.TileTexture(target, texture, dest, source);
    }
    void TileBorder(CFrameInterface& target, const CFrameInterface* piece, const Rect& dest,
                    const Rect& source) override {
        m_text.TileBorder(target, piece, dest, source);
    }

private:
    ToolkitGraphics& m_text;
};

// Puts the library's answers in place over the toolkit's own, and takes them away again.
void UseMenuToolkitGraphics();
void DropMenuToolkitGraphics();
