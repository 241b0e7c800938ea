// The radio list: entry buttons stacked at a fixed height, the radio marks drawn from the frame
// library beside them.
#include "storefront/frontend/catalogue/CReferralRadioList.h"

#include "storefront/forms/CFormControl.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// Design offsets of the entries and their marks.
constexpr int32_t kEntryLeft = 30;
constexpr int32_t kMarkLeft = 13;
constexpr int32_t kMarkRaise = 3;

}  // namespace

CReferralRadioList::CReferralRadioList(CJWindow* themeSource, const std::vector<CRefString>& names,
                                       int32_t spaceAbove, int32_t spaceBelow, int32_t entryHeight, float scale)
    : CJFrameWindow(themeSource, ""), m_SpaceAbove(spaceAbove), m_EntryHeight(entryHeight), m_Scale(scale) {
    const int32_t count = static_cast<int32_t>(names.size());
    // The list keeps the height its entries and spaces give it; the entries do not grow it.
    SetDefaultPlacementFlags(GetDefaultPlacementFlags() | kPlaceNoGrow);
    SetHeight(count * entryHeight + spaceAbove + spaceBelow);
    for (int32_t i = 0; i < count; ++i) {
        auto* entry = new CJButton(this, names[static_cast<size_t>(i)], nullptr);
        entry->SetFingerCursor(true);
        AddChild(entry, 5, nullptr, ScaleCoordinate(scale, kEntryLeft), spaceAbove + i * entryHeight, kPlacePixels);
        m_Entries.push_back(entry);
    }
}

CReferralRadioList::~CReferralRadioList() { delete m_SelectionChanged; }

void CReferralRadioList::SetSelectionChangedCallback(CJButtonCallback* callback) {
    if (callback == m_SelectionChanged) return;
    delete m_SelectionChanged;
    m_SelectionChanged = callback;
}

void CReferralRadioList::OnChildNotify(CJWindow* child, int32_t code) {
    if (code == 0 && child) {
        for (uint32_t i = 0; i < m_Entries.size(); ++i) {
            if (m_Entries[i] != child) continue;
            m_SelectedIndex = i;
            if (m_SelectionChanged) {
                m_SelectionChanged->Invoke(this);
                return;
            }
            break;
        }
    }
    CJFrameWindow::OnChildNotify(child, code);
}

CFrameInterface* CReferralRadioList::Mark(bool selected) {
    CFrameInterface* frame =
        GetToolkitGraphics().LibraryFrame(nullptr, selected ? "Main_Radio_Pressed" : "Main_Radio_Normal");
    if (!frame) return nullptr;
    const int32_t width = ScaleCoordinate(m_Scale, static_cast<int32_t>(frame->GetWidth()));
    const int32_t height = ScaleCoordinate(m_Scale, static_cast<int32_t>(frame->GetHeight()));
    if (width == static_cast<int32_t>(frame->GetWidth()) && height == static_cast<int32_t>(frame->GetHeight()))
        return frame;
    const int slot = selected ? 1 : 0;
    if (m_ScaledFrom[slot] != frame || !m_ScaledMarks[slot]) {
        m_ScaledMarks[slot].reset(
            width > 0 && height > 0 ? ScaleFrame(frame, static_cast<uint32_t>(width), static_cast<uint32_t>(height))
                                    : nullptr);
        m_ScaledFrom[slot] = frame;
    }
    return m_ScaledMarks[slot].get();
}

void CReferralRadioList::DrawMarks(CFrameInterface& target) {
    for (uint32_t i = 0; i < m_Entries.size(); ++i) {
        CFrameInterface* mark = Mark(i == m_SelectedIndex);
        if (!mark) continue;
        target.DrawFrame(mark, ScaleCoordinate(m_Scale, kMarkLeft),
                         m_SpaceAbove + static_cast<int32_t>(i) * m_EntryHeight - ScaleCoordinate(m_Scale, kMarkRaise),
                         // A rescaled mark is flattened onto black: the mask leaves that black out.
                         FindBlitType("Transparent Mask"));
    }
}

void CReferralRadioList::Draw(CFrameInterface& target) {
    // The marks go on the frame's background when the frame is painted first, so that it does not
    // cover them; the entry buttons still draw over both.
    if (IsFrameUnder()) {
        DrawFrame(target);
        DrawMarks(target);
        CJWindow::Draw(target);
        return;
    }
    DrawMarks(target);
    CJFrameWindow::Draw(target);
}
