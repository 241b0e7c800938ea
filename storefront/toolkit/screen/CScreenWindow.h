// The root of a window tree: polls the mouse and keys once per frame, turns them into routed
// events, draws the tree and its one tooltip, and drives the auto-repeat of held buttons.
#pragma once

#include "storefront/toolkit/window/CJWindow.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"

class CScreenWindow : public CJWindow {
public:
    static constexpr int kButtonCount = 5;

    CScreenWindow(CFrameInterface* targetFrame, CFont* font);
    ~CScreenWindow() override;

    static CScreenWindow* GetCurrentScreen();

    void SetTargetFrame(CFrameInterface* frame);
    CFrameInterface* GetTargetFrame() const { return m_target; }
    WindowDrawFrame& GetDrawingFrame() { return m_drawing; }
    void SetInputEnabled(bool on) { m_inputEnabled = on ? 1 : 0; }
    bool IsInputEnabled() const { return m_inputEnabled != 0; }
    uint32_t GetLastInputTime() const { return m_lastInputTime; }

    void Update(float elapsed) override;
    void Draw(CFrameInterface& target) override;
    bool OnKeyDown(uint32_t key) override;
    bool IsScreen() const override { return true; }
    void GrowRectToFit(CJWindow*, int32_t) override {}
    bool OnHover(const JPoint& point) override;

    virtual void DrawScreen();

    void ArmAutoRepeat(CJWindow* window, float delay, float interval);
    // Whether the button being dispatched has repeated since it went down.
    bool IsAutoRepeatTick() const;
    void StopAutoRepeat();
    // Drops every reference to a window that is being destroyed.
    void ForgetWindow(const CJWindow* window);
    int32_t GetCurrentButton() const { return static_cast<int32_t>(m_currentButton); }

    void SetTooltip(uint32_t drawn, CJWindow* window, int32_t underlineIndex, const CRefString& text, int32_t x,
                    int32_t y, int32_t underlineLength);
    void ShowTooltip(uint32_t drawn, CJWindow* window, const CRefString& text, int32_t x, int32_t y)
    {
        SetTooltip(drawn, window, -1, text, x, y, 1);
    }
    void HideTooltip() { SetTooltip(0, nullptr, -1, CRefString(), -1, -1, 1); }
    bool GetTooltipRect(Rect& rect) const;
    const CRefString& GetTooltipText() const { return m_tooltipText; }
    const CRefString& GetWrappedTooltipText() const { return m_wrappedTooltip; }
    void SetTooltipWindow(CJWindow* window, bool always)
    {
        m_tooltipWindow = window;
        m_tooltipWindowAlways = always ? 1 : 0;
    }

private:
    struct ButtonRecord {
        CJWindow* window = nullptr;
        uint32_t nextRepeat = 0;
        uint32_t interval = 0;
        uint8_t repeated = 0;
    };

    void RefreshCursor();
    void PollButtons(uint32_t now, uint32_t buttons);
    void PressButton(int32_t button, uint32_t now, const JPoint& position);
    void ReleaseButton(int32_t button, uint32_t now, const JPoint& position);
    void DrawTooltip();

    WindowDrawFrame m_drawing;
    CFrameInterface* m_target = nullptr;
    uint8_t m_inputEnabled = 1;
    uint32_t m_lastInputTime = 0;
    uint8_t m_cursorWasVisible = 0;
    CFont* m_tooltipFont = nullptr;
    CColour m_tooltipBackground;
    CColour m_tooltipBorder;
    CRefString m_tooltipText;
    CRefString m_wrappedTooltip;
    Rect m_tooltipRect;
    uint8_t m_tooltipUnderline = 0;
    int32_t m_underlineY = 0;
    int32_t m_underlineStart = 0;
    int32_t m_underlineEnd = 0;
    CJWindow* m_tooltipWindow = nullptr;
    uint8_t m_tooltipWindowAlways = 0;
    JPoint m_lastMouse;
    ButtonRecord m_buttons[kButtonCount];
    uint32_t m_currentButton = 0;
};

// The toolkit's millisecond clock (the platform's tick count, which tests can drive).
uint32_t ToolkitNow();
