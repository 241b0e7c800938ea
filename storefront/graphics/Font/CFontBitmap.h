// Bitmap fonts: a font whose glyphs for a run of codes are the frames of a glyph sheet (a sequence),
// every other code rendered as a TrueType font would.
#pragma once

#include <cstdint>

#include "storefront/graphics/Font/CFont.h"
#include "storefront/graphics/Sequence/CSequence.h"

class CFontBitmapData : public CSequence {
    OM_DECLARE_CLASS(CFontBitmapData)
public:
    CFontBitmapData() { InitPropertyDefaults(); }
    ~CFontBitmapData() override { DestroyProperties(); }

    int32_t GetHeightWithoutDescenders() const { return m_HeightWithoutDecenders; }
    void SetHeightWithoutDescenders(int32_t height) { m_HeightWithoutDecenders = height; }

private:
    static void DeclareProperties(CClassInfo* info);

    int32_t m_HeightWithoutDecenders = 0;
};

class CFontBitmap : public CFont {
    OM_DECLARE_CLASS(CFontBitmap)
public:
    CFontBitmap();
    ~CFontBitmap() override;

    // Sheet frame code - first code for codes of the run the sheet holds; the TrueType glyph otherwise.
    CFrame* GetGlyph(uint32_t code) override;
    // Releases the TrueType glyphs only: the sheet's frames stay with the sheet.
    void ReleaseGlyphs() override;
    // Reads the glyph file Cache/<folder>/<name>.Sequence (first code, last code, height, then the
    // sheet form) and writes the sheet's compiled file when it is missing; false when it does not read.
    virtual bool LoadCompiledGlyphs(const char* folder, const char* name);
    // Writes the glyph file from the current sheet; false without a sheet or when the write fails.
    virtual bool SaveCompiledGlyphs(const char* folder, const char* name, bool wasRle, int32_t quality, bool lossless);

    int32_t GetFirstCode() const { return m_FirstCode; }
    int32_t GetLastCode() const { return m_LastCode; }
    void SetCodeRange(int32_t first, int32_t last);
    // Takes the sheet (for building glyph files); the font owns it from then on.
    void SetGlyphSheet(CFontBitmapData* sheet);
    CFontBitmapData* GetGlyphSheet() const { return m_GlyphSheet; }

private:
    static void DeclareProperties(CClassInfo* info);
    // Makes the sheet on the first glyph request, from the files named by the font's object file.
    void LoadGlyphSheet();

    int32_t m_FirstCode = 32;
    int32_t m_LastCode = 125;
    uint8_t m_BlendedWithBlack = 0;
    uint8_t m_FixedWidth = 0;
    CFontBitmapData* m_GlyphSheet = nullptr;
    bool m_SheetTried = false;
};
