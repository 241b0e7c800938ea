// The clickable control: a push button that reports a click through a callback or its parent, and
// announces it with a sound.
#pragma once

#include "storefront/toolkit/window/CJWindow.h"

class CButtonPainter;
class CMessage;

// A callback object owned by the button; the click callback may also tell whether its action is
// enabled.
class CJButtonCallback {
public:
    // Callbacks are deleted through this virtual destructor when the button replaces or detaches
    // them.
    virtual ~CJButtonCallback() = default;
    virtual void Invoke(CJWindow* button) = 0;
    // False when the callback cannot say; otherwise enabled is written.
    virtual bool GetEnabledState(bool& enabled) const
    {
        (void)enabled;
        return false;
    }
};

// State is kept in byte flags; radio groups are a one-way ring through m_groupNext, and all
// callbacks and the painter are owned by the button.
class CJButton : public CJWindow {
public:
    // A null groupMember makes a lone focusable button; otherwise the new button joins that
    // member's ring.
    CJButton(CJWindow* themeSource, const char* name, CJButton* groupMember);
    CJButton(CJWindow* themeSource, const CRefString& name, CJButton* groupMember);
    ~CJButton() override;

    virtual bool OnMessage(const CMessage& message);
    virtual void SizeToText();
    virtual void SetStyle(uint32_t style) { m_style = style; }
    virtual void SetChecked(bool on);
    virtual bool IsChecked() const { return m_checked != 0; }
    virtual bool TakeClicked();
    virtual void Click();
    virtual void OnClicked();
    // Virtual so subclasses can change which pixels count as part of the button for OnShape.
    virtual bool HitMask(const JPoint& local, const CFrameInterface* frame) const;
    virtual void PlayClickSound();
    virtual void OnHoverStart() {}
    virtual void ReservedHook() {}

    void Draw(CFrameInterface& target) override;
    bool IsDimmed() const override { return m_dimmed != 0; }
    bool OnMouseDown(int32_t button, const JPoint& point) override;
    bool OnMouseMove(const JPoint& point, const JPoint& delta, CSequence*& cursorOut) override;
    bool OnMouseUp(int32_t button, const JPoint& point) override;
    bool OnMouseRepeat(int32_t button, const JPoint& point) override;
    bool OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo) override;
    bool OnHover(const JPoint& point) override;
    uint32_t GetCursor(const JPoint& localPoint) override;
    bool Activate() override;
    bool OnKeyDown(uint32_t key) override;
    void NotifyTree() override;
    bool IsDefaultButton() override { return true; }

    void SetClickCallback(CJButtonCallback* callback);
    void SetHoverCallback(CJButtonCallback* callback);
    void SetHoverOffCallback(CJButtonCallback* callback);
    void SetDoubleClickCallback(CJButtonCallback* callback);
    void SetRightClickCallback(CJButtonCallback* callback);
    // Detaches every callback without running it (their actions are going away).
    void DetachCallbacks();

    void SetDimmed(bool on) { m_dimmed = on ? 1 : 0; }
    void SetDragEnabled(bool on) { m_dragEnabled = on ? 1 : 0; }
    void SetAutoRepeat(bool on) { m_autoRepeat = on ? 1 : 0; }
    void SetFingerCursor(bool on) { m_fingerCursor = on ? 1 : 0; }
    // The default underline index is all ones, which reaches the screen as -1 when cast to
    // int32_t.
    void SetTooltipText(const CRefString& text, uint32_t drawn = 1, uint32_t underlineIndex = static_cast<uint32_t>(-1))
    {
        m_tooltipText = text;
        m_tooltipDrawn = drawn;
        m_tooltipUnderline = underlineIndex;
    }
    bool IsPressed() const { return m_pressed != 0; }
    bool IsMouseInside() const { return m_mouseInside != 0; }
    bool HasClickedLook() const { return m_clickedLook != 0; }
    uint32_t GetStyle() const { return m_style; }
    uint32_t GetCheckedValue() const { return m_checked; }
    CJButton* GetGroupNext() const { return m_groupNext; }
    // The member whose next is this button.
    CJButton* GetGroupPrevious() const;
    CFrameInterface* GetNormalImage() const { return m_normalImage; }
    CFrameInterface* GetPressedImage() const { return m_pressedImage; }
    CFrameInterface* GetHoverImage() const { return m_hoverImage; }
    CFrameInterface* GetDisabledImage() const { return m_disabledImage; }
    bool CentresImages() const { return m_centreImages != 0; }
    bool DrawsTextWithImage() const { return m_textWithImage != 0; }
    // Whether the button looks pressed: pressed with the mouse inside, clicked look, or checked.
    bool LooksPressed() const { return (m_pressed && m_mouseInside) || m_clickedLook || m_checked; }

protected:
    void PaintBase(CFrameInterface& target);
    bool OnShape(const JPoint& point) const;
    CButtonPainter* GetPainter() const { return m_painter; }
    void ClearClickedLook() { m_clickedLook = 0; }

    // Local coordinates of the last press, the origin for the drag threshold.
    JPoint m_pressPosition;
    uint8_t m_dragEnabled = 0;
    uint8_t m_dimmed = 0;
    // A release clicks only while both m_pressed and m_mouseInside are set.
    uint8_t m_pressed = 0;
    uint8_t m_mouseInside = 0;
    // m_clicked lasts until TakeClicked; m_clickedLook lasts until the next paint.
    uint8_t m_clicked = 0;
    uint8_t m_clickedLook = 0;
    // SetChecked writes only 0 or 1 here; GetCheckedValue returns the raw value.
    uint32_t m_checked = 0;
    uint32_t m_style = 1;
    // Null when the button is not in a group; otherwise the next member in a ring that leads back
    // to this button.
    CJButton* m_groupNext = nullptr;
    CFrameInterface* m_normalImage = nullptr;
    // Used as the hit mask only when a hover image is also set.
    CFrameInterface* m_pressedImage = nullptr;
    CFrameInterface* m_hoverImage = nullptr;
    CFrameInterface* m_disabledImage = nullptr;
    uint8_t m_centreImages = 0;
    CRefString m_tooltipText;
    uint32_t m_tooltipDrawn = 1;
    uint32_t m_tooltipUnderline = static_cast<uint32_t>(-1);
    uint8_t m_autoRepeat = 0;
    // Each callback is owned: deleted on replacement, by DetachCallbacks and in the destructor.
    CJButtonCallback* m_clickCallback = nullptr;
    CJButtonCallback* m_doubleClickCallback = nullptr;
    CJButtonCallback* m_rightClickCallback = nullptr;
    CJButtonCallback* m_hoverCallback = nullptr;
    CJButtonCallback* m_hoverOffCallback = nullptr;
    uint8_t m_textWithImage = 0;
    uint8_t m_fingerCursor = 0;

private:
    void Construct(CJButton* groupMember);
    void LeaveGroup();

    // Created by the theme at construction and deleted in the destructor; the calls that use it
    // test it for null first.
    CButtonPainter* m_painter = nullptr;
};
