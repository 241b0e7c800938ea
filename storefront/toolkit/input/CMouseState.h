// The mouse as the toolkit reads it: position, buttons, double clicks, wheel, and the cursor that
// the toolkit draws itself.
#pragma once

#include <cstdint>

#include "storefront/blit/Rect.h"

class CFrameInterface;
class CSequence;

class CMouseState {
public:
    CMouseState();
    CMouseState(const CMouseState&) = delete;
    CMouseState& operator=(const CMouseState&) = delete;

    // The one instance, built when the library is loaded.
    static CMouseState& Instance();

    // Written by the front end from the game's messages.
    void SetPosition(int32_t x, int32_t y)
    {
        m_x = x;
        m_y = y;
    }
    // Every change is also counted per button, so that a press and its release that both come
    // between two polls still reach the windows as a click.
    void SetButtons(uint32_t buttons);
    void SetDoubleClicks(uint32_t bits) { m_doubleClicks = bits; }
    uint32_t GetDoubleClicks() const { return m_doubleClicks; }
    void AddWheel(float amount) { m_wheel += amount; }
    float GetWheel() const { return m_wheel; }

    void GetPosition(int32_t& x, int32_t& y) const
    {
        x = m_x;
        y = m_y;
    }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    void MoveMouseTo(int32_t x, int32_t y);
    // Whether the toolkit moved the mouse itself since the last call, and where to. The screen
    // takes such a move as no movement of the user's.
    bool TakeWarp(int32_t& x, int32_t& y);
    uint32_t GetButtons() const { return m_buttons; }
    // The double click stands for the presses and releases of its button since the last poll.
    bool ConsumeDoubleClick(uint32_t bit);
    // How many times the button changed state since the last call (0 to kMaxChanges), and forgets
    // them; the changes alternate, so the count and the state before them give their order.
    uint32_t TakeButtonChanges(int32_t button);
    static constexpr int32_t kTrackedButtons = 5;
    // Two whole clicks between two polls are kept; more changes than that stand for no more.
    static constexpr uint8_t kMaxChanges = 4;
    int32_t TakeWheelDelta();

    CSequence* SetCursorImage(CSequence* image, bool loop, bool reverse);
    CSequence* GetCursorImage() const { return m_cursorImage; }
    void ResetCursorAnimation();
    float GetFramePosition() const { return m_framePosition; }
    bool IsFinished() const { return m_finished != 0; }
    bool IsLooping() const { return m_loop != 0; }
    void SetShadow(CFrameInterface* frame, float alpha)
    {
        m_shadowFrame = frame;
        m_shadowAlpha = alpha;
    }

    void UseSystemCursor() { m_systemCursor = 1; }
    void UseOwnCursor() { m_systemCursor = 0; }
    bool UsesSystemCursor() const { return m_systemCursor != 0; }
    bool ShowCursor();
    bool SetCursorVisible(bool on);
    bool IsCursorVisible() const { return m_visible != 0; }
    void RefreshSystemCursor() { ApplyVisibility(); }

    void Update(float elapsed);
    void DrawCursor(CFrameInterface& target);
    bool GetCursorRect(Rect& rect) const;

    // How the system cursor is shown and hidden; tests replace it to watch the calls. Null
    // restores the system's own.
    using CursorApplier = void (*)(bool show);
    static void SetCursorApplier(CursorApplier applier);

private:
    // The whole part of the position as a frame index.
    uint32_t CurrentFrame() const;
    void ApplyVisibility();

    CSequence* m_cursorImage = nullptr;
    CFrameInterface* m_shadowFrame = nullptr;
    float m_shadowAlpha = 1.0f;
    float m_framePosition = 0.0f;
    uint8_t m_systemCursor = 0;
    uint8_t m_visible = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint32_t m_buttons = 0;
    uint32_t m_doubleClicks = 0;
    uint8_t m_changes[kTrackedButtons] = {};
    float m_wheel = 0.0f;
    uint8_t m_loop = 1;
    uint8_t m_finished = 0;
    uint8_t m_reverse = 0;
    uint8_t m_warped = 0;
};
