// Text-overlay sets and their captions: properties and the justification names.
#include "storefront/graphics/Overlay/CFrameOverlayOptions.h"

#include "storefront/core/memory/CNamedList.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/object/OwnedPointerArray.h"

namespace {

// Each row pairs a stored value with its display name. The last row, with null names, ends the
// table.
const CStaticNameRow kJustifications[] = {
    {0, "Justify Left", nullptr},
    {1, "Justify Center", nullptr},
    {2, "Justify Right", nullptr},
    {0, nullptr, nullptr},
};

// Reads of "Justification" look names up with string keys, which a bare static list does not answer.
class CJustificationList : public CStaticNameList {
public:
    CJustificationList() : CStaticNameList(kJustifications) {}
    using CStaticNameList::FindIndexByName;
    // The key is turned into a C string and looked up with the same hint. The using declaration
    // above keeps the base's other FindIndexByName overloads visible, since declaring this
    // override would otherwise hide them.
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override
    {
        return CStaticNameList::FindIndexByName(name.c_str(), hint);
    }
};

}  // namespace

CStaticNameList& GetJustificationList()
{
    // The list is built on the first call and then shared by every property that names it.
    static CJustificationList list;
    return list;
}

OM_IMPLEMENT_CLASS(CFrameOverlayTextOverlay, CObject, 1.0f, &CFrameOverlayTextOverlay::DeclareProperties)

void CFrameOverlayTextOverlay::DeclareProperties(CClassInfo* info)
{
    using T = CFrameOverlayTextOverlay;
    info->AddProperty(CStringProperty::MakeTranslated("Text String", OM_FIELD(T, m_TextString), 0, 1,
                                                      "* Some cool message to put in the slideshow!", nullptr));
    // The font is stored as an index into the font library, which is what GetFontIndex returns.
    info->AddProperty(
        new CListItemProperty("Text Font", OM_FIELD(T, m_TextFont), 0, &GetFontLibrary(), 1, nullptr, nullptr, 0));
    // One point property fills both ints of m_TextBoundsLeft, which the getters read back as hot
    // spot X and Y. It is also registered under a second name.
    auto* hotSpot = new CPointProperty("Text Bounds Left", OM_FIELD(T, m_TextBoundsLeft), 0, 1, 0, 0, nullptr);
    hotSpot->SetAlternativeName(CRefString("Text HotSpot Coordinates"));
    info->AddProperty(hotSpot);
    // The default of 350 must stay in step with the field's initialiser, since both describe the
    // same starting width.
    auto* width = new CIntProperty("Text Bounds Width", OM_FIELD(T, m_TextBoundsWidth), 0, 1, 350, nullptr, 0, 0);
    width->SetAlternativeName(CRefString("Text Wrapping Width"));
    info->AddProperty(width);
    // The default gap of 2 pixels matches the initialiser of m_PixelsBetweenLines.
    info->AddProperty(
        new CIntProperty("Pixels Between Lines", OM_FIELD(T, m_PixelsBetweenLines), 0, 1, 2, nullptr, 0, 0));
    // The default name "Justify Left" maps to value 0 in kJustifications, which is the same as the
    // field's initialiser.
    info->AddProperty(new CListItemProperty("Justification", OM_FIELD(T, m_Justification), 0, &GetJustificationList(),
                                            1, "Justify Left", nullptr, 0));
}

OM_IMPLEMENT_CLASS(CFrameOverlayOptions, CObject, 1.0f, &CFrameOverlayOptions::DeclareProperties)

void CFrameOverlayOptions::DeclareProperties(CClassInfo* info)
{
    using O = CFrameOverlayOptions;
    info->AddProperty(
        new CListItemProperty("Text Font", OM_FIELD(O, m_TextFont), 0, &GetFontLibrary(), 1, nullptr, nullptr, 0));
    // The array property gets the offsets of the block pointer, the count and the capacity, so it
    // reads and updates all three together. Each element is made from the text overlay's class
    // info, and GetOverlay bounds its index by the same count.
    AddOwnedPointerArray(info, "Text Overlays", OM_FIELD_OFFSET(O, m_ListOfTextOverlays), OM_FIELD_OFFSET(O, m_OverlayCount),
                         OM_FIELD_OFFSET(O, m_OverlayCapacity), "m_ListOfTextOverlays", "Array Item",
                         CFrameOverlayTextOverlay::GetStaticClassInfo());
}
