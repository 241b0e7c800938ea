// Bitmap fonts: glyph sheets by name beside the font's object file, glyph files and their compiled twins.
#include "storefront/graphics/Font/CFontBitmap.h"

#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ResourcePaths.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/object/ObjectFatal.h"

OM_IMPLEMENT_CLASS(CFontBitmapData, CSequence, 2.0f, &CFontBitmapData::DeclareProperties)

void CFontBitmapData::DeclareProperties(CClassInfo* info)
{
    info->AddProperty(new CIntProperty("Height Without Decenders", OM_FIELD(CFontBitmapData, m_HeightWithoutDecenders),
                                       0, 0, 0, nullptr, 0, 0));
}

OM_IMPLEMENT_CLASS(CFontBitmap, CFont, 3.0f, &CFontBitmap::DeclareProperties)

void CFontBitmap::DeclareProperties(CClassInfo* info)
{
    // The sheet's code run defaults to 32 through 125, and each end is limited to 0 to 255.
    info->AddProperty(
        new CIntProperty("Bitmap/First ASCII", OM_FIELD(CFontBitmap, m_FirstCode), 0, 1, 32, nullptr, 0, 255));
    info->AddProperty(
        new CIntProperty("Bitmap/Last ASCII", OM_FIELD(CFontBitmap, m_LastCode), 0, 1, 125, nullptr, 0, 255));
    info->AddProperty(new CBoolProperty("Load/Blended With Black", OM_FIELD(CFontBitmap, m_BlendedWithBlack), 0, 1, 0,
                                        nullptr));
    info->AddProperty(new CBoolProperty("Load/Fixed Width", OM_FIELD(CFontBitmap, m_FixedWidth), 0, 1, 0, nullptr));
}

CFontBitmap::CFontBitmap() { InitPropertyDefaults(); }

CFontBitmap::~CFontBitmap()
{
    // The font owns the sheet, whether it was loaded or passed to SetGlyphSheet.
    delete m_GlyphSheet;
    m_GlyphSheet = nullptr;
    DestroyProperties();
}

void CFontBitmap::SetCodeRange(int32_t first, int32_t last)
{
    m_FirstCode = first;
    m_LastCode = last;
}

void CFontBitmap::SetGlyphSheet(CFontBitmapData* sheet)
{
    // Passing the current sheet again returns here. Deleting it and then storing the same pointer
    // would leave the font holding freed memory.
    if (sheet == m_GlyphSheet)
        return;
    delete m_GlyphSheet;
    m_GlyphSheet = sheet;
    // Marks the sheet as tried, so that GetGlyph never loads one from files over the sheet given
    // here.
    m_SheetTried = true;
    // Only a positive height replaces the cached height; zero keeps whatever GetHeight already
    // has.
    if (m_GlyphSheet != nullptr && m_GlyphSheet->GetHeightWithoutDescenders() > 0)
        SetCachedHeight(static_cast<uint32_t>(m_GlyphSheet->GetHeightWithoutDescenders()));
}

void CFontBitmap::LoadGlyphSheet()
{
    // Set first, so a failed load is not repeated on every glyph request.
    m_SheetTried = true;
    CRefString objectFile;
    // Without an object file the font draws every code with its TrueType glyphs.
    if (!GetResourceListRegistry().ResolveFileName(this, objectFile))
        return;
    CRefString folder, name;
    SplitPath(objectFile, &folder, &name);
    // The font file's "." and suffix ("font.txt") are no part of the glyph files' names.
    constexpr uint32_t kSuffixLength = 9;
    // The name must be longer than the suffix: "arial.font.txt" has 14 characters and leaves
    // "arial".
    if (name.Length() <= kSuffixLength)
        return;
    CRefString base;
    name.Mid(0, name.Length() - kSuffixLength, base);
    auto* sheet = new CFontBitmapData;
    sheet->ResetToDefaults();
    // The compiled sheet first; a font shipped with its glyph file alone builds it from that.
    if (sheet->LoadCompiled(folder.c_str(), base.c_str())) {
        // A loaded compiled sheet also supplies the height, when it has one.
        m_GlyphSheet = sheet;
        if (sheet->GetHeightWithoutDescenders() > 0)
            SetCachedHeight(static_cast<uint32_t>(sheet->GetHeightWithoutDescenders()));
        return;
    }
    // The sheet is handed over first because LoadCompiledGlyphs reads into m_GlyphSheet. If that
    // fails, the sheet is freed and only TrueType glyphs remain.
    m_GlyphSheet = sheet;
    if (!LoadCompiledGlyphs(folder.c_str(), base.c_str())) {
        delete m_GlyphSheet;
        m_GlyphSheet = nullptr;
    }
}

CFrame* CFontBitmap::GetGlyph(uint32_t code)
{
    // The sheet is loaded lazily, on the first glyph request.
    if (!m_SheetTried)
        LoadGlyphSheet();
    // With the run 32 to 125, 'A' (65) is frame 33. Codes outside the run, or past the sheet's
    // frame count, fall back to the TrueType glyph.
    if (m_GlyphSheet != nullptr && code <= static_cast<uint32_t>(m_LastCode) &&
        code >= static_cast<uint32_t>(m_FirstCode)) {
        const uint32_t i = code - static_cast<uint32_t>(m_FirstCode);
        if (i < m_GlyphSheet->GetFrameCount())
            return m_GlyphSheet->GetFrame(i);
    }
    return CFont::GetGlyph(code);
}

void CFontBitmap::ReleaseGlyphs()
{
    // The base clears the cached height. Restoring it from the sheet keeps GetHeight from
    // rendering a TrueType 'A' to measure.
    CFont::ReleaseGlyphs();
    if (m_GlyphSheet != nullptr && m_GlyphSheet->GetHeightWithoutDescenders() > 0)
        SetCachedHeight(static_cast<uint32_t>(m_GlyphSheet->GetHeightWithoutDescenders()));
}

bool CFontBitmap::LoadCompiledGlyphs(const char* folder, const char* name)
{
    const CRefString path = SequenceSheetPath(folder, name);
    CFileBuf file;
    if (!file.Open(path.c_str(), kFileRead | kFileWholeInMemory))
        return false;
    CCurrentObjectFileScope scope(path);
    // Needs the 12-byte header of three 32-bit values.
    if (file.GetSize() - file.Tell() < 12)
        return false;
    const uint32_t first = file.ReadU32();
    const uint32_t last = file.ReadU32();
    const uint32_t height = file.ReadU32();
    // The file's header replaces the code run properties.
    m_FirstCode = static_cast<int32_t>(first);
    m_LastCode = static_cast<int32_t>(last);
    // A zero height in the file leaves the cached height unchanged.
    if (height != 0)
        SetCachedHeight(height);
    // Makes its own sheet when called without one.
    if (m_GlyphSheet == nullptr) {
        m_GlyphSheet = new CFontBitmapData;
        m_GlyphSheet->ResetToDefaults();
    }
    // The sheet is read at the display's bit depth, and its compiled file is named for that depth.
    const uint32_t depth = GetDisplayBitDepth();
    if (!m_GlyphSheet->ReadSheetFrom(file, depth))
        return false;
    // The height is stored in the sheet too, so ReleaseGlyphs can restore it later.
    m_GlyphSheet->SetHeightWithoutDescenders(static_cast<int32_t>(height));
    const CRefString compiled = CompiledSequencePath(folder, name, depth);
    // Writes the compiled file only when it is missing. A failed write is ignored, and the glyph
    // file still counts as read.
    if (!compiled.IsEmpty() && !CFileBuf::Exists(compiled.c_str(), 0))
        (void)m_GlyphSheet->WriteCompiledFile(compiled.c_str());
    return true;
}

bool CFontBitmap::SaveCompiledGlyphs(const char* folder, const char* name, bool wasRle, int32_t quality, bool lossless)
{
    if (m_GlyphSheet == nullptr)
        return false;
    // The height comes from GetHeight, which is the sheet's height when one is cached and
    // otherwise comes from rendering a TrueType 'A'.
    const uint32_t height = GetHeight();
    const CRefString path = SequenceSheetPath(folder, name);
    // The header is written in the same order LoadCompiledGlyphs reads it: first code, last code,
    // height, then the sheet.
    return WriteFileSafely(path.c_str(), kFileMakeFolders, [&](CFileBuf& out) {
        out.WriteU32(static_cast<uint32_t>(m_FirstCode));
        out.WriteU32(static_cast<uint32_t>(m_LastCode));
        out.WriteU32(height);
        return m_GlyphSheet->WriteSheetTo(out, wasRle, quality, lossless);
    });
}
