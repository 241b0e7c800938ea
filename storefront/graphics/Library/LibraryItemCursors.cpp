// Preview handles of the font and frame libraries.
#include "storefront/graphics/Library/LibraryItemCursors.h"

#include "storefront/blit/TransparentMaskRegistry.h"
#include "storefront/graphics/CStandAloneFrame.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/object/CItemTreeSource.h"

namespace {

// A null source gives null, and so does a source whose list is not a resource list. In either case
// the cursors resolve nothing.
CResourceListBase* ListOf(CItemTreeSource* source)
{
    return source != nullptr ? dynamic_cast<CResourceListBase*>(source->GetSourceList()) : nullptr;
}

}  // namespace

CObject* ResolveLibraryItem(CResourceListBase* list, uint32_t index)
{
    // An empty list yields null before the index is used.
    if (list == nullptr || list->GetCount() == 0)
        return nullptr;
    // At index 0 the first entry's name is compared with "none" ignoring case, so "None" or "NONE"
    // also counts as an empty choice. A first entry with a null name falls through to GetAt.
    if (index == 0) {
        const char* first = list->GetItemName(0);
        if (first != nullptr && CRefString(first).CompareNoCase("none") == 0)
            return nullptr;
    }
    return list->GetAt(index);
}

CFontItemCursor::CFontItemCursor(CItemTreeSource* source, uint32_t index) : CLoadableInterface(source, index)
{
    // The cast narrows the list to a font library. Any other list leaves m_font null, so Draw
    // returns false and GetBounds gives an empty rectangle.
    if (auto* library = dynamic_cast<CFontLibrary*>(ListOf(source)))
        m_font = static_cast<CFont*>(ResolveLibraryItem(library, index));
}

bool CFontItemCursor::Draw(CFrameInterface& target, int32_t x, int32_t y)
{
    // Only the glyph for 'A' is previewed. A font without that glyph draws nothing and reports
    // false.
    CFrame* glyph = m_font != nullptr ? m_font->GetGlyph('A') : nullptr;
    return glyph != nullptr && target.DrawFrame(glyph, x, y, m_font->GetBlitRegistry());
}

void CFontItemCursor::GetBounds(Rect& out)
{
    CFrame* glyph = m_font != nullptr ? m_font->GetGlyph('A') : nullptr;
    // The rectangle is reset to empty so that callers never lay out from whatever out held before.
    if (glyph == nullptr) {
        out = Rect{};
        return;
    }
    glyph->GetRect(out);
}

CFrameItemCursor::CFrameItemCursor(CItemTreeSource* source, uint32_t index) : CLoadableInterface(source, index)
{
    if (auto* library = dynamic_cast<CFrameLibrary*>(ListOf(source)))
        m_frame = static_cast<CFrame*>(ResolveLibraryItem(library, index));
}

bool CFrameItemCursor::Draw(CFrameInterface& target, int32_t x, int32_t y)
{
    if (m_frame == nullptr)
        return false;
    ConverterRegistry* registry = &TransparentMaskRegistry::Instance();
    // The stand-alone frame's own blit type replaces the default only when GetBlitType returns
    // non-null. Otherwise the transparent-mask registry stays.
    if (const auto* standAlone = dynamic_cast<const CStandAloneFrame*>(m_frame)) {
        if (ConverterRegistry* own = standAlone->GetBlitType())
            registry = own;
    }
    return target.DrawFrame(m_frame, x, y, registry);
}

void CFrameItemCursor::GetBounds(Rect& out)
{
    if (m_frame == nullptr) {
        out = Rect{};
        return;
    }
    m_frame->GetRect(out);
}
