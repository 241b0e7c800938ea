// Fonts: properties, the font file list, the glyph cache and measuring.
#include "storefront/graphics/Font/CFont.h"

#include <cmath>
#include <cwctype>
#include <new>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/CFileSpec.h"
#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ColourProperty.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Font/CFontFace.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CListItemProperty.h"

namespace {

// Filled in by DeclareProperties and read through GetOriginalPointSizeProperty, which declares the
// class first so that this is set before SetScale uses it.
CFloatProperty* s_originalPointSize = nullptr;
// Set before the scan runs, so the scan happens at most once and later calls keep the list as it
// was first read.
bool s_fontFilesScanned = false;

}  // namespace

// A function-local static is built on first use, so DeclareProperties can take its address
// whenever the class is declared.
CFileList& GetFontFileList()
{
    static CFileList list;
    return list;
}

void ScanFontFiles()
{
    if (s_fontFilesScanned)
        return;
    s_fontFilesScanned = true;
    CFileSpec spec;
    spec.SetNameAndExtension("Resources/", "ttf");
    spec.SetBareNames(1);
    // GetFontFilePath prefixes "Resources/" to each listed name, so the list holds names without
    // the folder.
    GetFontFileList().Scan(spec, 0);
}

OM_IMPLEMENT_CLASS(CFont, CObject, 13.0f, &CFont::DeclareProperties)

void CFont::DeclareProperties(CClassInfo* info)
{
    // The family is an index into the font file list. Changes go through SetFontFamily, which
    // drops the open face and the cached glyphs.
    info->AddProperty(new CListItemProperty("Font Family", OM_FIELD(CFont, m_FontFamily), 0, &GetFontFileList(), 1,
                                            "!default.ttf",
                                            static_cast<CListItemPropertyBase::Setter>(&CFont::SetFontFamily), 0));
    info->AddProperty(new CListItemProperty("Blit Type", OM_FIELD(CFont, m_BlitType), 0, &BlitTypeRegistry::Instance(),
                                            1, "Transparent Mask",
                                            static_cast<CListItemPropertyBase::Setter>(&CFont::SetBlitType), 0));
    // The colour is written through StoreColour and keeps an alpha channel, but GetGlyph forces
    // that alpha to 255 before rendering.
    auto* colour = new ColourProperty("Generated Color", OM_FIELD(CFont, m_GeneratedColour), 0, 1, 255, 255, 255, 255,
                                      &CFont::StoreColour);
    colour->SetWithAlpha(true);
    info->AddProperty(colour);
    // Point size runs from 3 to 72 with a default of 12. SetPointSize releases the glyphs, so the
    // next glyph request reopens the face at the new size.
    info->AddProperty(new CFloatProperty("Point Size", OM_FIELD(CFont, m_PointSize), 0, 1, 12.0f,
                                         static_cast<CFloatProperty::Setter>(&CFont::SetPointSize), 3.0f, 72.0f, 1.0f));
    info->AddProperty(new CBoolProperty("Generate All Caps", OM_FIELD(CFont, m_GenerateAllCaps), 0, 1, 0,
                                        static_cast<CBoolProperty::Setter>(&CFont::SetGenerateAllCaps)));
    // Kept only in the dynamic store, and written once a scale has been applied.
    auto* original = new CFloatProperty("OriginalPointSize", "Points", 0, 4, 0, 1, 12.0f, nullptr, 0.0f, 200.0f, 1.0f);
    // The property is registered both globally and in the class tree so it can be found by name.
    // The pointer is kept for SetScale.
    GetClassRegistry().GetGlobalTreeProperties().Add(original, 0);
    AddPropertyToClassTree(info, original, nullptr);
    s_originalPointSize = original;
}

CFloatProperty* CFont::GetOriginalPointSizeProperty()
{
    // Called only for its side effect of building the class info, which runs DeclareProperties and
    // sets s_originalPointSize.
    GetStaticClassInfo();
    return s_originalPointSize;
}

// The property system calls this without knowing the type, hence the untyped object pointer.
void CFont::StoreColour(void* object, const CColour& colour) { static_cast<CFont*>(object)->m_GeneratedColour = colour; }

// Starts with 255 empty slots; GetGlyph grows the table for higher codes.
CFont::CFont() : m_glyphs(255, nullptr)
{
    InitPropertyDefaults();
    // Looks up the registry by the same name the Blit Type property uses as its default, so a
    // fresh font draws as that property says.
    m_blitRegistry = BlitRegistryForIndex(BlitTypeRegistry::Instance().IndexOf("Transparent Mask"));
}

CFont::~CFont()
{
    // Frees the face and the frames before the properties are torn down.
    ReleaseGlyphs();
    DestroyProperties();
}

void CFont::SetFontFamily(int32_t index)
{
    m_FontFamily = index;
    // Drops the old face so that the next GetGlyph opens the newly chosen file.
    ReleaseGlyphs();
}

void CFont::SetBlitType(int32_t index)
{
    m_BlitType = index;
    // The blit type changes only how DrawText hands glyphs to DrawFrame, not how they are
    // rendered, so the cached glyphs are kept.
    m_blitRegistry = BlitRegistryForIndex(index);
}

void CFont::SetPointSize(float points)
{
    // The face is reopened lazily with whatever m_PointSize holds at that time, so releasing
    // before the store is enough.
    ReleaseGlyphs();
    m_PointSize = points;
}

void CFont::SetGenerateAllCaps(bool on)
{
    ReleaseGlyphs();
    m_GenerateAllCaps = on;
}

void CFont::ReleaseGlyphs()
{
    // A zero height makes GetHeight measure again. Clearing m_layoutValid forces GetWrappedHeight
    // to lay the text out again with the new widths.
    m_cachedHeight = 0;
    delete m_face;
    m_face = nullptr;
    // The slots are emptied, but the table keeps its size.
    for (CFrame*& glyph : m_glyphs) {
        delete glyph;
        glyph = nullptr;
    }
    m_layoutValid = false;
}

CRefString CFont::GetFontFilePath() const
{
    CFileList& files = GetFontFileList();
    CRefString name = "!default.ttf";
    // An index of -1 (the default) or one past the list falls back to the default name, giving
    // "Resources/!default.ttf".
    if (m_FontFamily >= 0 && static_cast<uint32_t>(m_FontFamily) < files.GetCount())
        name = files.GetName(static_cast<uint32_t>(m_FontFamily));
    CRefString path = "Resources/";
    path.Append(name);
    return path;
}

CFrame* CFont::GetGlyph(uint32_t code)
{
    // Only ASCII a to z are mapped. 'q' becomes 'Q' and shares the 'Q' slot, so both codes return
    // the same frame.
    if (m_GenerateAllCaps && code >= 'a' && code <= 'z')
        code = static_cast<uint32_t>(std::towupper(static_cast<wint_t>(code)));
    // Grows the table to fit the code. Code 0x263A, for example, makes the size 0x263B, with the
    // new slots empty.
    if (code >= m_glyphs.size())
        m_glyphs.resize(static_cast<size_t>(code) + 1, nullptr);
    if (m_glyphs[code] != nullptr)
        return m_glyphs[code];
    auto* frame = new CFrame;
    if (frame == nullptr)
        return nullptr;
    // The glyph takes its alpha from coverage, and only the red, green and blue channels of the
    // colour are used, so the stored alpha is pinned to 255.
    m_GeneratedColour.SetRgba(m_GeneratedColour.Red(), m_GeneratedColour.Green(), m_GeneratedColour.Blue(), 255);
    // The face is opened lazily on the first glyph after a release.
    if (m_face == nullptr) {
        m_face = new (std::nothrow) CFontFace;
        // On failure the face is dropped, so the next request tries to open it again.
        if (m_face == nullptr || !m_face->Open(GetFontFilePath().c_str(), m_PointSize)) {
            delete m_face;
            m_face = nullptr;
            delete frame;
            return nullptr;
        }
    }
    // A glyph that fails to render leaves its slot empty, and every later request for it tries
    // again.
    if (!m_face->RenderChar(*frame, code, m_GeneratedColour)) {
        delete frame;
        return nullptr;
    }
    // The frame is cached before the filters run. The chain works on the same frame, so the cache
    // holds the filtered form, and any filter failure is ignored.
    m_glyphs[code] = frame;
    LoadFilterChain chain;
    (void)chain.Add(kFilterDepth);
    (void)chain.Add(kFilterRunLength);
    (void)chain.Apply(*frame);
    return frame;
}

// Codes below 20 never reach the glyph cache and measure as zero.
CFrame* CFont::GetPrintableGlyph(uint32_t code) { return code < 20 ? nullptr : GetGlyph(code); }

uint32_t CFont::GetCharWidth(uint32_t code)
{
    // A glyph that cannot be rendered measures (and draws) as nothing.
    CFrame* glyph = GetPrintableGlyph(code);
    return glyph != nullptr ? glyph->GetWidth() : 0;
}

uint32_t CFont::GetTextWidth(const char* text, int32_t n)
{
    uint32_t width = 0;
    // A negative n measures up to the terminator. Otherwise at most n characters are measured,
    // stopping early at a terminator: "abc" with n 2 measures a and b.
    for (int32_t i = 0; text != nullptr && text[i] != 0 && (n < 0 || i < n); ++i)
        width += GetCharWidth(static_cast<uint8_t>(text[i]));
    return width;
}

uint32_t CFont::GetWideTextWidth(const char16_t* text, int32_t n)
{
    uint32_t width = 0;
    for (int32_t i = 0; text != nullptr && text[i] != 0 && (n < 0 || i < n); ++i)
        width += GetCharWidth(text[i]);
    return width;
}

uint32_t CFont::GetStringWidth(const CRefString& text, int32_t n)
{
    return text.IsWide() ? GetWideTextWidth(text.wc_str(), n) : GetTextWidth(text.c_str(), n);
}

uint32_t CFont::MeasureTextWidth(const CRefString& text)
{
    uint32_t widest = 0, line = 0;
    // Gives the width of the widest line. A line feed ends a line and adds no width: with glyphs
    // 10 pixels wide, "ab\nabcd" gives 40.
    for (uint32_t i = 0, n = text.Length(); i < n; ++i) {
        char16_t c = text.GetAt(i);
        if (c == '\n') {
            widest = line > widest ? line : widest;
            line = 0;
            continue;
        }
        line += GetCharWidth(c);
    }
    // The last line counts even when no line feed follows it.
    return line > widest ? line : widest;
}

uint32_t CFont::GetHeight()
{
    // Zero means unknown. Rendering 'A' opens the face, which records its ascent as the face
    // height. A subclass that set a height with SetCachedHeight skips this step.
    if (m_cachedHeight == 0) {
        (void)GetGlyph8('A');
        // If the face cannot open, the height stays 0 and is tried again on the next call.
        if (m_cachedHeight == 0 && m_face != nullptr)
            m_cachedHeight = static_cast<uint32_t>(m_face->GetHeight());
    }
    return m_cachedHeight;
}

int32_t CFont::GetLineHeight()
{
    int32_t height = static_cast<int32_t>(GetHeight());
    // Uses the y position of the lowest-code cached glyph. For a face glyph that is 1 - descent,
    // so an ascent of 10 and a descent of 3 give 10 + (-2) = 8.
    for (CFrame* glyph : m_glyphs)
        if (glyph != nullptr)
            return glyph->GetY() + height;
    return height;
}

// Rounds up: 10.2 points gives 11.
int32_t CFont::GetPointSize() const { return static_cast<int32_t>(std::ceil(m_PointSize)); }

int32_t CFont::GetTextBlockHeight(const CRefString& text, int32_t spacing)
{
    // The line count is the number of line feeds plus 1: "a\nb\n" counts 3 lines, so the result is
    // 3 line heights plus 2 spacings.
    int32_t lines = 1;
    for (uint32_t i = 0, n = text.Length(); i < n; ++i)
        lines += text.GetAt(i) == '\n';
    return lines * GetLineHeight() + (lines - 1) * spacing;
}

void CFont::SetScale(float scale)
{
    CFloatProperty* original = GetOriginalPointSizeProperty();
    float size;
    // The first scale records the unscaled size, and later scales start from it rather than
    // compounding. At 12 points, SetScale(2) gives 24, then SetScale(1.5) gives 18, not 36.
    if (original->HasDynamicValue(this)) {
        size = original->GetDynamicValue(this) * scale;
    } else {
        original->SetDynamicValue(this, m_PointSize);
        size = scale * m_PointSize;
    }
    // An unchanged size keeps the cached glyphs.
    if (size != m_PointSize)
        SetPointSize(size);
}
