// The screen window: construction, the per-frame poll of mouse and keys, the screen's own keys,
// auto-repeat and drawing.
#include "storefront/toolkit/screen/CScreenWindow.h"

#include "platform/Clock.h"
#include "storefront/core/os/KeyRepeat.h"
#include "storefront/object/CMessage.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// The first screen constructed becomes current and stays so until it is destroyed; later screens
// do not replace it.
CScreenWindow* g_currentScreen = nullptr;
// The button mask seen at the last poll. It lives at file scope, so all screens share it.
uint32_t g_previousButtons = 0;

// Signed difference of wrapping tick counts: now 5 and when 0xFFFFFFFE differ by 7, so the time
// counts as reached. Equal times do not.
bool TimeReached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) > 0; }

bool ShiftDown(const KeyStateTable& keys) { return keys.IsKeyDown(kScanLeftShift) || keys.IsKeyDown(kScanRightShift); }

}  // namespace

uint32_t ToolkitNow() { return GetTickCount(); }

// Shows the toolkit cursor and remembers its old visibility for the destructor, resets all key
// state, sizes the window to the target frame and starts the idle clock.
CScreenWindow::CScreenWindow(CFrameInterface* targetFrame, CFont* font) : CJWindow(nullptr, "~CScreenWindow")
{
    if (!g_currentScreen)
        g_currentScreen = this;
    m_tooltipWindow = nullptr;
    m_tooltipWindowAlways = 0;
    m_inputEnabled = 1;
    m_cursorWasVisible = CMouseState::Instance().ShowCursor() ? 1 : 0;
    for (ButtonRecord& record : m_buttons)
        record = ButtonRecord{};
    if (font)
        SetDefaultWindowFont(font);
    m_focus = 1;
    KeyStateTable& keys = GetKeyStateTable();
    keys.ResetAll();
    keys.ClearQueue();
    SetTargetFrame(targetFrame);
    m_lastInputTime = ToolkitNow();
}

// Undoes the constructor: the cursor visibility is restored, key state is cleared, and the current
// screen is released if it was this one.
CScreenWindow::~CScreenWindow()
{
    CMouseState::Instance().SetCursorVisible(m_cursorWasVisible != 0);
    GetKeyStateTable().ResetAll();
    if (g_currentScreen == this)
        g_currentScreen = nullptr;
}

CScreenWindow* CScreenWindow::GetCurrentScreen() { return g_currentScreen; }

// A null frame gives an empty rect.
void CScreenWindow::SetTargetFrame(CFrameInterface* frame)
{
    m_target = frame;
    Rect size{};
    if (frame)
        size = Rect{0, 0, static_cast<int32_t>(frame->GetWidth()), static_cast<int32_t>(frame->GetHeight())};
    SetRect(size);
    m_drawing.SetTarget(frame);
}

// The order is warp, move, wheel, double clicks, buttons, typed keys, then the window tree's own
// update. While input is off, the queued button changes are drained so they cannot replay later.
void CScreenWindow::Update(float elapsed)
{
    const uint32_t now = ToolkitNow();
    CMouseState& mouse = CMouseState::Instance();
    if (!m_inputEnabled) {
        // Clicks made while input is off are not played once it is back on.
        for (int32_t button = 0; button < kButtonCount; ++button)
            mouse.TakeButtonChanges(button);
        return;
    }
    // A move the toolkit made itself (a capture cancelled, a size held at its minimum) is where
    // the mouse already is as far as the windows know.
    JPoint warp;
    // Taking the warp position as the last one makes a toolkit-made move produce no OnMouseMove.
    if (mouse.TakeWarp(warp.x, warp.y))
        m_lastMouse = warp;
    const JPoint position{mouse.GetX(), mouse.GetY()};
    if (!(position == m_lastMouse)) {
        CSequence* cursor = nullptr;
        // OnMouseMove may name the cursor the hovered window wants; only a different image
        // replaces the current one.
        OnMouseMove(position, JPoint{position.x - m_lastMouse.x, position.y - m_lastMouse.y}, cursor);
        if (cursor && cursor != mouse.GetCursorImage())
            mouse.SetCursorImage(cursor, true, false);
        m_lastMouse = position;
        m_lastInputTime = now;
    }
    // Only whole wheel steps are delivered; the fraction waits in the mouse state.
    if (const int32_t wheel = mouse.TakeWheelDelta())
        OnMouseWheel(wheel, position);
    // ConsumeDoubleClick removes the button's bit and counts. If the handler declines or asks for
    // the press too, SetButtons puts the bit back and counts one change. With the button
    // previously up, PollButtons drops that odd change, since the state differs, and plays a
    // single press.
    for (int32_t button = 0; button < kButtonCount; ++button) {
        const uint32_t bit = 1u << button;
        if (!mouse.ConsumeDoubleClick(bit))
            continue;
        bool pressToo = false;
        if (OnDoubleClick(button, position, pressToo) && !pressToo)
            continue;
        // A press follows the double click.
        mouse.SetButtons(mouse.GetButtons() | bit);
    }
    const uint32_t buttons = mouse.GetButtons();
    PollButtons(now, buttons);
    // Saved only after the poll, because PollButtons compares against the previous mask.
    g_previousButtons = buttons;
    KeyStateTable& keys = GetKeyStateTable();
    // With Alt held, a key first goes to the shortcut handler, and keys it takes skip OnKeyDown.
    // The cursor is refreshed after each key, since a key can change what lies under the pointer.
    while (const uint32_t key = keys.GetNextKey()) {
        m_lastInputTime = now;
        const bool alt = keys.IsKeyDown(kScanLeftAlt) || keys.IsKeyDown(kScanRightAlt);
        if (alt && OnShortcutKey(key))
            continue;
        OnKeyDown(key);
        RefreshCursor();
    }
    CJWindow::Update(elapsed);
}

// Replays changes that came between polls, then acts on the final state. A quick click with the
// button up before and after leaves 2 changes, both played as press then release. Press, release,
// press, with up before and down now, leaves 3. The odd count matches the state change, so one is
// dropped: press and release play, then the final press comes from the state check.
void CScreenWindow::PollButtons(uint32_t now, uint32_t buttons)
{
    CMouseState& mouse = CMouseState::Instance();
    const JPoint position{mouse.GetX(), mouse.GetY()};
    for (int32_t button = 0; button < kButtonCount; ++button) {
        const uint32_t bit = 1u << button;
        const bool down = (buttons & bit) != 0;
        bool wasDown = (g_previousButtons & bit) != 0;
        ButtonRecord& record = m_buttons[button];
        // Changes that came and went between two polls (a quick click) are played in their
        // order first; the state they lead to is then taken as below.
        uint32_t changes = mouse.TakeButtonChanges(button);
        if (changes > 0 && ((changes & 1u) != 0) == (down != wasDown))
            --changes;
        for (; changes > 0; --changes) {
            if (wasDown)
                ReleaseButton(button, now, position);
            else
                PressButton(button, now, position);
            wasDown = !wasDown;
        }
        if (down && !wasDown) {
            PressButton(button, now, position);
        } else if (down && wasDown) {
            // Repeats fire only over the armed window, but the timer advances either way. The
            // repeated flag lets IsAutoRepeatTick tell repeats from the first press.
            if (record.window && TimeReached(now, record.nextRepeat)) {
                m_currentButton = static_cast<uint32_t>(button);
                if (record.window->HitTest(position))
                    record.window->OnMouseRepeat(button, position);
                record.nextRepeat = now + record.interval;
                record.repeated = 1;
            }
        } else if (!down && wasDown) {
            ReleaseButton(button, now, position);
        }
    }
}

void CScreenWindow::PressButton(int32_t button, uint32_t now, const JPoint& position)
{
    m_lastInputTime = now;
    SetFocusVisible(false);
    m_currentButton = static_cast<uint32_t>(button);
    // The record is reset before OnMouseDown so any old repeat is disarmed. m_currentButton is set
    // first so ArmAutoRepeat, called from the handler, arms this button.
    m_buttons[button] = ButtonRecord{};
    OnMouseDown(button, position);
    RefreshCursor();
}

void CScreenWindow::ReleaseButton(int32_t button, uint32_t now, const JPoint& position)
{
    m_currentButton = static_cast<uint32_t>(button);
    m_lastInputTime = now;
    OnMouseUp(button, position);
    RefreshCursor();
    // Disarming comes after OnMouseUp, so the handler still sees the armed window.
    m_buttons[button].window = nullptr;
}

// A zero-delta move at the last known position lets the window now under the pointer pick the
// cursor after a click or key changed the windows.
void CScreenWindow::RefreshCursor()
{
    CMouseState& mouse = CMouseState::Instance();
    CSequence* cursor = nullptr;
    OnMouseMove(m_lastMouse, JPoint{}, cursor);
    if (cursor && cursor != mouse.GetCursorImage())
        mouse.SetCursorImage(cursor, true, false);
}

// The key goes first to the window tree, then to shortcuts, then to message listeners. Only after
// all of them does the screen handle clipboard keys: Shift+Insert pastes, Ctrl+Insert copies, and
// Shift+Delete cuts. Code 4 copies as kKeyCopy does.
bool CScreenWindow::OnKeyDown(uint32_t key)
{
    if (CJWindow::OnKeyDown(key))
        return true;
    if (OnShortcutKey(key))
        return true;
    if (BroadcastMessage(GetMessageListeners(), CCharacterTypedMessage(key)))
        return true;
    const KeyStateTable& keys = GetKeyStateTable();
    switch (key) {
    case kKeyCopy:
    case 4: return Copy(true);
    case kKeyPaste: return Paste(true);
    case kKeyCut: return Cut(true);
    case kKeyInsert:
        if (ShiftDown(keys))
            return Paste(true);
        if (keys.IsKeyDown(kScanLeftCtrl) || keys.IsKeyDown(kScanRightCtrl))
            return Copy(true);
        return false;
    case kKeyDelete: return ShiftDown(keys) ? Cut(true) : Delete(true);
    default: return false;
    }
}

// Hovering the bare screen hides the tooltip and ends the hover there.
bool CScreenWindow::OnHover(const JPoint&)
{
    HideTooltip();
    return true;
}

void CScreenWindow::DrawScreen()
{
    if (IsVisible())
        Draw(m_drawing);
}

// A target whose width changed is re-applied first, to resize the window. Origin and clip are set
// again after the window tree draws, so the tooltip goes on top in screen coordinates whatever
// state that drawing left.
void CScreenWindow::Draw(CFrameInterface&)
{
    if (m_target && static_cast<int32_t>(m_target->GetWidth()) != GetWidth())
        SetTargetFrame(m_target);
    if (!m_target)
        return;
    m_drawing.SetOrigin(m_screenRect.x1, m_screenRect.y1);
    m_drawing.SetClip(Rect{0, 0, GetWidth(), GetHeight()});
    CJWindow::Draw(m_drawing);
    m_drawing.SetOrigin(m_screenRect.x1, m_screenRect.y1);
    m_drawing.SetClip(Rect{0, 0, GetWidth(), GetHeight()});
    DrawTooltip();
}

// Arms the button being handled; the modulo keeps the index in range. Arming the same window again
// is ignored, so its timing is not restarted. Zero picks the system key-repeat delay or rate, and
// seconds become milliseconds: 0.5 gives 500.
void CScreenWindow::ArmAutoRepeat(CJWindow* window, float delay, float interval)
{
    ButtonRecord& record = m_buttons[m_currentButton % kButtonCount];
    if (record.window == window)
        return;
    if (delay == 0.0f)
        delay = GetKeyRepeatDelay();
    if (interval == 0.0f)
        interval = GetKeyRepeatRate();
    record.window = window;
    record.interval = static_cast<uint32_t>(interval * 1000.0f);
    record.nextRepeat = ToolkitNow() + static_cast<uint32_t>(delay * 1000.0f);
}

// True from the first repeat until the next press resets the record.
bool CScreenWindow::IsAutoRepeatTick() const { return m_buttons[m_currentButton % kButtonCount].repeated != 0; }

void CScreenWindow::StopAutoRepeat() { m_buttons[m_currentButton % kButtonCount].window = nullptr; }

// Clears every reference to a window being removed, so no repeat or tooltip call reaches it
// afterwards.
void CScreenWindow::ForgetWindow(const CJWindow* window)
{
    for (ButtonRecord& record : m_buttons)
        if (record.window == window)
            record.window = nullptr;
    if (m_tooltipWindow == window)
        m_tooltipWindow = nullptr;
}
