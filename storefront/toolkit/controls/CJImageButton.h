// A button drawn from four frames: pressed, hover, disabled and default.
#pragma once

#include "storefront/toolkit/controls/CJButton.h"

class CJImageButton : public CJButton {
public:
    // Each value indexes m_frames.
    enum State : uint32_t { kPressed = 0, kHover = 1, kDisabled = 2, kDefault = 3 };

    CJImageButton(CJWindow* themeSource, const char* name, CJButton* groupMember);

    // Draw calls this on every draw before choosing a frame.
    virtual void SetState(uint32_t state) { m_state = state; }
    virtual void FitToImages();
    virtual void DrawImage(CFrameInterface& target, CFrameInterface* frame, int32_t x, int32_t y);

    void SetPressedImage(CFrameInterface* frame);
    void SetHoverImage(CFrameInterface* frame);
    void SetDisabledImage(CFrameInterface* frame);
    void SetDefaultImage(CFrameInterface* frame);
    uint32_t GetState() const { return m_state; }

    void Draw(CFrameInterface& target) override;
    // Image buttons draw no focus outline.
    void DrawOutline(CFrameInterface&, const CColour&) override {}

private:
    // Indexed by State; null slots fall back to kDefault when drawing.
    CFrameInterface* m_frames[4] = {};
    uint32_t m_state = kDefault;
};
