// A toggle with a drawn box, also a radio button when it is given a group member.
#pragma once

#include "storefront/toolkit/controls/CJButton.h"

class CJCheckBox : public CJButton {
public:
    CJCheckBox(CJWindow* themeSource, const char* name, CJButton* groupMember);

    virtual void DrawBox(CFrameInterface& target, int32_t x, int32_t y);
    virtual void DrawCheckMark(CFrameInterface& target, int32_t x, int32_t y);
    virtual void DrawCheckLabel(CFrameInterface& target);

    void Click() override;
    void PlayClickSound() override;
    void SetText(const CRefString& text) override;
    void Draw(CFrameInterface& target) override;

    // The flag is kept equal to the checked state; null unbinds.
    void SetBoundFlag(uint8_t* flag);
    void SetBoxAfterText(bool on);
    void SetBoxStyle(uint32_t style) { m_boxStyle = style; }
    int32_t GetBoxSize() const { return m_boxSize; }

private:
    void Layout();
    int32_t BoxX() const;

    uint8_t* m_boundFlag = nullptr;
    uint8_t m_boxAfterText = 0;
    int32_t m_boxSize = 0;
    uint32_t m_boxStyle = 0;
};
