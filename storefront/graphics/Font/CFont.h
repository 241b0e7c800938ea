// The font resource: a TrueType face at a size and colour, a glyph cache, and text drawing and wrapping.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/text/CRefString.h"
#include "storefront/graphics/CColour.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CFileList;
class CFloatProperty;
class CFontFace;
class CFrame;
class CFrameInterface;
class ConverterRegistry;

// The inputs of a wrapped layout; justification 0 left, 1 centre, 2 right.
struct TextLayout {
    int32_t width = 0;
    int32_t spacing = 0;
    int32_t justification = 0;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    int32_t nextJustification = 0;
    int32_t nextLeftMargin = 0;
    int32_t nextRightMargin = 0;
    bool operator==(const TextLayout&) const = default;
};

class CFont : public CObject {
    OM_DECLARE_CLASS(CFont)
public:
    CFont();
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    CFrame* GetGlyph8(uint8_t code) { return GetGlyph(code); }
    CFrame* GetGlyph16(uint16_t code) { return GetGlyph(code); }
    virtual CFrame* GetGlyph(uint32_t code);
    virtual void ReleaseGlyphs();

    CFrame* GetPrintableGlyph(uint32_t code);
    uint32_t GetCharWidth(uint32_t code);
    uint32_t GetTextWidth(const char* text, int32_t n);
    uint32_t GetWideTextWidth(const char16_t* text, int32_t n);
    uint32_t GetStringWidth(const CRefString& text, int32_t n = -1);
    uint32_t MeasureTextWidth(const CRefString& text);
    uint32_t GetHeight();
    int32_t GetLineHeight();
    int32_t GetPointSize() const;
    int32_t GetTextBlockHeight(const CRefString& text, int32_t spacing);

    void DrawText(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& text, int32_t justification,
                  uint32_t fixedAdvanceChar = 0);
    int32_t DrawMultiLineText(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& text, int32_t spacing,
                              int32_t justification, int32_t* outY = nullptr);
    int32_t DrawWrappedText(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& text,
                            const TextLayout& layout);
    // One paragraph (no line feeds) wrapped into the layout: drawn at (x, y), or measured into the
    // widest and the last line extent (each when given). Both answer the line count.
    int32_t DrawWrappedParagraph(CFrameInterface& frame, int32_t x, int32_t y, const CRefString& paragraph,
                                 const TextLayout& layout);
    int32_t LayoutParagraph(const CRefString& paragraph, const TextLayout& layout, int32_t* widest, int32_t* last);
    int32_t GetWrappedHeight(const CRefString& text, const TextLayout& layout);
    int32_t GetWrappedWidth(const CRefString& text, const TextLayout& layout);
    // How many characters from start form the next line of at most width pixels; appended to
    // outLine when given. With force a word wider than the line is cut (never below one character).
    uint32_t CountFittingChars(const CRefString& text, uint32_t start, int32_t width, CRefString* outLine, bool force);
    CRefString WrapText(const CRefString& text, int32_t width);
    void SetScale(float scale);

    void SetFontFamily(int32_t index);
    void SetBlitType(int32_t index);
    void SetPointSize(float points);
    void SetGenerateAllCaps(bool on);
    void SetGeneratedColour(const CColour& colour) { m_GeneratedColour = colour; }
    float GetPointSizeValue() const { return m_PointSize; }
    uint32_t GetGlyphCount() const { return static_cast<uint32_t>(m_glyphs.size()); }
    ConverterRegistry* GetBlitRegistry() const { return m_blitRegistry; }
    // The font file the face opens.
    CRefString GetFontFilePath() const;

    static CFloatProperty* GetOriginalPointSizeProperty();

protected:
    // The height GetHeight answers until the glyphs are released.
    void SetCachedHeight(uint32_t height) { m_cachedHeight = height; }

    std::vector<CFrame*> m_glyphs;

private:
    static void DeclareProperties(CClassInfo* info);
    static void StoreColour(void* object, const CColour& colour);
    struct Walk;
    // Lays out or draws one paragraph; answers its line count.
    int32_t WalkParagraph(const CRefString& paragraph, const TextLayout& layout, CFrameInterface* frame, int32_t x,
                          int32_t y, int32_t* widest, int32_t* last);
    void LayoutText();

    CFontFace* m_face = nullptr;
    uint32_t m_cachedHeight = 0;
    ConverterRegistry* m_blitRegistry = nullptr;
    int32_t m_BlitType = 0;
    float m_PointSize = 12.0f;
    int32_t m_FontFamily = -1;
    bool m_GenerateAllCaps = false;
    CColour m_GeneratedColour{255, 255, 255, 255};

    const CRefString* m_layoutSource = nullptr;
    CRefString m_layoutText;
    TextLayout m_layoutInputs;
    bool m_layoutValid = false;
    int32_t m_layoutHeight = 0;
    int32_t m_layoutLines = 0;
    int32_t m_layoutWidest = 0;
    int32_t m_layoutLast = 0;
};

// The TrueType files the fonts may name: "Resources/" scanned for ".ttf" on the first call.
CFileList& GetFontFileList();
void ScanFontFiles();
