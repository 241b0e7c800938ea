// The catalogue's filter list: a frame of entry buttons, one per subset, with a radio mark beside
// each; picking an entry selects it and tells the owner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefront/core/text/CRefString.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

class CJButton;
class CJButtonCallback;

class CReferralRadioList : public CJFrameWindow {
public:
    // Space above the first entry, space below the last and the entry height are scaled pixels.
    CReferralRadioList(CJWindow* themeSource, const std::vector<CRefString>& names, int32_t spaceAbove,
                       int32_t spaceBelow, int32_t entryHeight, float scale);
    ~CReferralRadioList() override;

    void Draw(CFrameInterface& target) override;
    void OnChildNotify(CJWindow* child, int32_t code) override;

    uint32_t GetSelectedIndex() const { return m_SelectedIndex; }
    void SetSelectedIndex(uint32_t index) { m_SelectedIndex = index; }
    // Owned; run when the player picks an entry. Null leaves the frame's own handling.
    void SetSelectionChangedCallback(CJButtonCallback* callback);
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Entries.size()); }
    CJButton* GetEntry(uint32_t i) const { return i < m_Entries.size() ? m_Entries[i] : nullptr; }

private:
    void DrawMarks(CFrameInterface& target);
    CFrameInterface* Mark(bool selected);

    std::vector<CJButton*> m_Entries;
    int32_t m_SpaceAbove;
    int32_t m_EntryHeight;
    uint32_t m_SelectedIndex = 0;
    CJButtonCallback* m_SelectionChanged = nullptr;
    float m_Scale;
    // The marks rescaled to the scale, when the library's size differs.
    std::unique_ptr<CFrameInterface> m_ScaledMarks[2];
    const CFrameInterface* m_ScaledFrom[2] = {};
};
