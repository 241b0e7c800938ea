// Mouse, key, character, cursor and close messages of the game's window written into the
// toolkit's input state, and the virtual-key to key-code table.
#include "storefront/frontend/WindowMessages.h"

#include "platform/Pointer.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/KeyStateTable.h"

namespace {

constexpr uint32_t kLeftBit = 1;
constexpr uint32_t kRightBit = 2;
constexpr uint32_t kMiddleBit = 4;
constexpr uint32_t kHitClient = 1;
constexpr int32_t kDebugModeKeepsClose = 3;
// Not among the platform's message numbers: only the menu reads it.
constexpr UINT kWmContextMenu = 0x7B;

bool g_mouseSeen = false;

bool IsCtrlDown() {
    const KeyStateTable& keys = GetKeyStateTable();
    return keys.IsKeyDown(kScanLeftCtrl) || keys.IsKeyDown(kScanRightCtrl);
}

// Bits 16 to 24: the scan code and the extended-key bit, so extended keys land at 256 + code.
uint32_t ScanCodeOf(LPARAM lParam) { return static_cast<uint32_t>((static_cast<uint64_t>(lParam) >> 16) & 0x1FF); }

int32_t SignedLow(LPARAM lParam) { return static_cast<int16_t>(static_cast<uint64_t>(lParam) & 0xFFFF); }
int32_t SignedHigh(LPARAM lParam) { return static_cast<int16_t>((static_cast<uint64_t>(lParam) >> 16) & 0xFFFF); }

void PressButton(uint32_t bit, bool down) {
    CMouseState& mouse = CMouseState::Instance();
    const uint32_t buttons = mouse.GetButtons();
    mouse.SetButtons(down ? (buttons | bit) : (buttons & ~bit));
}

void DoubleClick(uint32_t bit) {
    CMouseState& mouse = CMouseState::Instance();
    mouse.SetDoubleClicks(mouse.GetDoubleClicks() | bit);
    PressButton(bit, true);
}

}  // namespace

bool WasMenuMouseSeen() { return g_mouseSeen; }
void SetMenuMouseSeen(bool on) { g_mouseSeen = on; }

uint32_t TranslateVirtualKey(uint32_t virtualKey) {
    if (virtualKey == VK_TAB) return IsCtrlDown() ? static_cast<uint32_t>(kKeyTab) : 0u;
    if (virtualKey >= '0' && virtualKey <= '9') return IsCtrlDown() ? virtualKey : 0;
    switch (virtualKey) {
    case VK_PRIOR: return kKeyPageUp;
    case VK_NEXT: return kKeyPageDown;
    case VK_END: return kKeyEnd;
    case VK_HOME: return kKeyHome;
    case VK_LEFT: return kKeyLeft;
    case VK_UP: return kKeyUp;
    case VK_RIGHT: return kKeyRight;
    case VK_DOWN: return kKeyDown;
    case VK_INSERT: return kKeyInsert;
    case VK_DELETE: return kKeyDelete;
    case VK_F1: return kKeyF1;
    case VK_F1 + 3: return kKeyF4;
    case VK_F1 + 4: return kKeyF5;
    case VK_F1 + 5: return kKeyF6;
    case VK_F1 + 6: return kKeyF7;
    case VK_F1 + 7: return kKeyF8;
    case VK_F1 + 8: return kKeyF9;
    case VK_F1 + 9: return kKeyF10;
    case VK_F1 + 10: return kKeyF11;
    default: return 0;
    }
}

void SetMenuMousePosition(int32_t clientX, int32_t clientY) {
    const CKelvaneState& s = GetKelvaneState();
    CMouseState::Instance().SetPosition(clientX - s.GetOffsetX(), clientY - s.GetOffsetY());
}

bool HandleMenuWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CKelvaneState& s = GetKelvaneState();
    if (!s.IsSessionActive()) return false;
    if (!g_mouseSeen) {
        g_mouseSeen = true;
        // Only a cursor over the game window has a place in its client area.
        platform::PointerOver over;
        if (window != nullptr && GetWindowUnderCursor(&over) && over.window == window)
            SetMenuMousePosition(over.client.x, over.client.y);
    }
    CHostWindow::Instance().m_HostWindow = window;
    KeyStateTable& keys = GetKeyStateTable();
    switch (message) {
    case WM_MOUSEMOVE: SetMenuMousePosition(SignedLow(lParam), SignedHigh(lParam)); return true;
    case WM_LBUTTONDOWN: PressButton(kLeftBit, true); return true;
    case WM_LBUTTONUP: PressButton(kLeftBit, false); return true;
    case WM_LBUTTONDBLCLK: DoubleClick(kLeftBit); return true;
    case WM_RBUTTONDOWN: PressButton(kRightBit, true); return true;
    case WM_RBUTTONUP: PressButton(kRightBit, false); return true;
    case WM_RBUTTONDBLCLK: DoubleClick(kRightBit); return true;
    case WM_MBUTTONDOWN: PressButton(kMiddleBit, true); return true;
    case WM_MBUTTONUP: PressButton(kMiddleBit, false); return true;
    case WM_MBUTTONDBLCLK: DoubleClick(kMiddleBit); return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // While the session opens it has no page to take Escape: the way back ends it at once.
        if (wParam == VK_ESCAPE && IsMenuSessionOpening()) {
            s.EndMenuSession();
            return true;
        }
        // The code goes in before the down bit, so Ctrl's own press never makes Ctrl+key of itself.
        keys.CharTyped(TranslateVirtualKey(static_cast<uint32_t>(wParam)));
        keys.KeyPressed(ScanCodeOf(lParam));
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP: keys.KeyReleased(ScanCodeOf(lParam)); return true;
    case WM_CHAR:
    case WM_SYSCHAR: keys.CharTyped(static_cast<uint32_t>(wParam) & 0xFF); return true;
    case kWmContextMenu: keys.CharTyped(kKeyContextMenu); return true;
    case WM_SETCURSOR:
        if ((static_cast<uint64_t>(lParam) & 0xFFFF) != kHitClient) return false;
        CMouseState::Instance().RefreshSystemCursor();
        return true;
    case WM_CLOSE:
        // Passed on (false) so that the game closes as well; only the debug mode keeps it.
        s.EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
        return s.GetDebugMode() == kDebugModeKeepsClose;
    default: return false;
    }
}
