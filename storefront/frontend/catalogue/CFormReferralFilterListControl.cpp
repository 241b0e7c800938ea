// The filter list control: builds the radio list from the subsets of the layout "Main" and refills
// the catalogue's lists when the player picks one.
#include "storefront/frontend/catalogue/CFormReferralFilterListControl.h"

#include <vector>

#include "storefront/forms/FormProperties.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/frontend/catalogue/CReferralRadioList.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"

// Registers the sizes and the title as form properties; Create scales the four sizes.
void CFormReferralFilterListControl::Declare(CClassInfo* info) {
    using C = CFormReferralFilterListControl;
    AddRangedInt(info, "Space Above First Entry", OM_FIELD_OFFSET(C, m_SpaceAboveFirstEntry), 0, 0, 0);
    AddRangedInt(info, "Space Below Last Entry", OM_FIELD_OFFSET(C, m_SpaceBelowLastEntry), 0, 0, 0);
    AddRangedInt(info, "Height Of Each Entry", OM_FIELD_OFFSET(C, m_HeightOfEachEntry), 0, 0, 0);
    AddRangedInt(info, "Width", OM_FIELD_OFFSET(C, m_Width), 0, 0, 0);
    AddString(info, "Title", OM_FIELD_OFFSET(C, m_Title));
}
OM_IMPLEMENT_CLASS(CFormReferralFilterListControl, CFormControl, 1.0f, &CFormReferralFilterListControl::Declare)

CFormReferralFilterListControl::~CFormReferralFilterListControl() {
    DestroyWidget();
    DestroyProperties();
}

// Names follow subset order, so an entry's index is its subset's index.
CJWindow* CFormReferralFilterListControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    std::vector<CRefString> names;
    if (const CKelvaneApplicationList* main = GetMainApplicationList()) {
        for (uint32_t i = 0; i < main->GetSubsetCount(); ++i) {
            const CKelvaneApplicationSubset* subset = main->GetSubset(i);
            // A missing subset still gets an entry with an empty name, which keeps the indices
            // aligned.
            names.push_back(subset ? subset->GetSubsetDisplayName() : CRefString());
        }
    }
    m_Widget = new CReferralRadioList(themeSource, names, Scaled(m_SpaceAboveFirstEntry), Scaled(m_SpaceBelowLastEntry),
                                      Scaled(m_HeightOfEachEntry), GetScale());
    m_Widget->SetWidth(Scaled(m_Width));
    m_Widget->SetMovable(false);
    parent->AddChild(m_Widget, 5, nullptr, Scaled(GetX()), Scaled(GetY()), kPlacePixels);
    // The list owns this callback; DestroyWidget clears it before the list closes.
    m_Widget->SetSelectionChangedCallback(new CMethodCallback<CFormReferralFilterListControl>(
        this, &CFormReferralFilterListControl::OnSelectionChanged));
    // Restores the remembered pick. Setting the index only moves the mark and does not call the
    // callback.
    UpdateWidget();
    return m_Widget;
}

// The list has already stored the picked entry's index before it runs this callback.
void CFormReferralFilterListControl::OnSelectionChanged() {
    if (!m_Widget) return;
    m_SelectedIndex = m_Widget->GetSelectedIndex();
    // Refills the catalogue's lists for the picked subset.
    FillReferralLists(m_SelectedIndex);
}

void CFormReferralFilterListControl::DestroyWidget() {
    if (m_Widget) {
        // The widget closes at the next tick; a pick before then must not reach this control.
        m_Widget->SetSelectionChangedCallback(nullptr);
        m_Widget->RequestClose();
    }
    m_Widget = nullptr;
}

// Only the radio mark changes here; the game lists are not refilled.
void CFormReferralFilterListControl::UpdateWidget() {
    if (m_Widget) m_Widget->SetSelectedIndex(m_SelectedIndex);
}

// The index is kept even without a widget, and Create applies it through UpdateWidget.
void CFormReferralFilterListControl::SelectFilter(uint32_t index) {
    m_SelectedIndex = index;
    UpdateWidget();
}
