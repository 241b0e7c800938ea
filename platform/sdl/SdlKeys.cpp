// Key tables. Scan codes are the PC keyboard's set 1; the extended flag marks the keys that
// share a code with the numeric pad.
#include "platform/sdl/SdlKeys.h"

namespace platform {
namespace {

// One row of the scan table: the SDL scan code looked up, and the set-1 code and extended flag
// reported for it.
struct ScanEntry {
    SDL_Scancode sdl;
    unsigned scan;
    bool extended;
};

// Looked up by SDL scan code, so the order of the rows does not matter. Each SDL code appears
// once, while a set-1 code may appear twice, told apart by the flag. For example, RETURN and
// KP_ENTER both give 0x1C, the second with extended set. A key not listed here keeps scan 0 and
// extended false.
constexpr ScanEntry kScan[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false}, {SDL_SCANCODE_1, 0x02, false}, {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false}, {SDL_SCANCODE_4, 0x05, false}, {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false}, {SDL_SCANCODE_7, 0x08, false}, {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false}, {SDL_SCANCODE_0, 0x0B, false}, {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false}, {SDL_SCANCODE_BACKSPACE, 0x0E, false}, {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false}, {SDL_SCANCODE_W, 0x11, false}, {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false}, {SDL_SCANCODE_T, 0x14, false}, {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false}, {SDL_SCANCODE_I, 0x17, false}, {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false}, {SDL_SCANCODE_LEFTBRACKET, 0x1A, false}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false}, {SDL_SCANCODE_LCTRL, 0x1D, false}, {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false}, {SDL_SCANCODE_D, 0x20, false}, {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false}, {SDL_SCANCODE_H, 0x23, false}, {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false}, {SDL_SCANCODE_L, 0x26, false}, {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false}, {SDL_SCANCODE_GRAVE, 0x29, false}, {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false}, {SDL_SCANCODE_Z, 0x2C, false}, {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false}, {SDL_SCANCODE_V, 0x2F, false}, {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false}, {SDL_SCANCODE_M, 0x32, false}, {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false}, {SDL_SCANCODE_SLASH, 0x35, false}, {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false}, {SDL_SCANCODE_LALT, 0x38, false}, {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false}, {SDL_SCANCODE_F1, 0x3B, false}, {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false}, {SDL_SCANCODE_F4, 0x3E, false}, {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false}, {SDL_SCANCODE_F7, 0x41, false}, {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false}, {SDL_SCANCODE_F10, 0x44, false}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false}, {SDL_SCANCODE_KP_7, 0x47, false}, {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false}, {SDL_SCANCODE_KP_MINUS, 0x4A, false}, {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false}, {SDL_SCANCODE_KP_6, 0x4D, false}, {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false}, {SDL_SCANCODE_KP_2, 0x50, false}, {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_0, 0x52, false}, {SDL_SCANCODE_KP_PERIOD, 0x53, false}, {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false}, {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true}, {SDL_SCANCODE_RALT, 0x38, true}, {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true}, {SDL_SCANCODE_PAGEUP, 0x49, true}, {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true}, {SDL_SCANCODE_END, 0x4F, true}, {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true}, {SDL_SCANCODE_INSERT, 0x52, true}, {SDL_SCANCODE_DELETE, 0x53, true},
};

// Symbols that the ranges in translateKey do not cover. Left and right modifiers give the same
// virtual key, and KP_ENTER shares VK_RETURN with RETURN, so the side is only visible in KeyCodes'
// scan and extended fields.
struct VkEntry {
    SDL_Keycode sym;
    WPARAM vk;
};

constexpr VkEntry kVk[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU}, {SDLK_PAUSE, VK_PAUSE}, {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE}, {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END}, {SDLK_HOME, VK_HOME}, {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN}, {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE}, {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD}, {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS}, {SDLK_COMMA, VK_OEM_COMMA}, {SDLK_MINUS, VK_OEM_MINUS}, {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2}, {SDLK_BACKQUOTE, VK_OEM_3}, {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
};

}  // namespace

// The virtual key comes from the symbol, which follows the keyboard layout, and the scan code
// comes from the physical key; each is looked up on its own and stays 0 when unknown. Letters map
// to upper-case codes: SDLK_c gives 'A' + 2 = 'C'. Keypad digits map by offset: SDLK_KP_5 gives
// VK_NUMPAD0 + 1 + 4. SDLK_KP_0 has its own case because it lies outside the KP_1..KP_9 range.
KeyCodes translateKey(SDL_Keycode sym, SDL_Scancode scancode) {
    KeyCodes k;
    if (sym >= SDLK_a && sym <= SDLK_z)
        k.vk = static_cast<WPARAM>('A' + (sym - SDLK_a));
    else if (sym >= SDLK_0 && sym <= SDLK_9)
        k.vk = static_cast<WPARAM>('0' + (sym - SDLK_0));
    else if (sym >= SDLK_F1 && sym <= SDLK_F12)
        k.vk = VK_F1 + static_cast<WPARAM>(sym - SDLK_F1);
    else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        k.vk = VK_NUMPAD0 + 1 + static_cast<WPARAM>(sym - SDLK_KP_1);
    else if (sym == SDLK_KP_0)
        k.vk = VK_NUMPAD0;
    else
        for (const VkEntry& e : kVk)
            if (e.sym == sym) {
                // The first matching row wins; the symbols in kVk are distinct, so at most one can
                // match.
                k.vk = e.vk;
                break;
            }
    for (const ScanEntry& e : kScan)
        if (e.sdl == scancode) {
            k.scan = e.scan;
            k.extended = e.extended;
            break;
        }
    return k;
}

// Stops at the terminating NUL or once max units are written; it writes no terminator of its own.
// A lead byte that fits none of the four patterns is skipped alone. A sequence cut short drops
// only the bytes read so far.
int utf8ToUtf16(const char* text, char16_t* out, int max) {
    int n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s && n < max) {
        uint32_t cp;
        int extra;
        if (*s < 0x80) {
            cp = *s;
            extra = 0;
        } else if ((*s & 0xE0) == 0xC0) {
            cp = *s & 0x1F;
            extra = 1;
        } else if ((*s & 0xF0) == 0xE0) {
            cp = *s & 0x0F;
            extra = 2;
        } else if ((*s & 0xF8) == 0xF0) {
            cp = *s & 0x07;
            extra = 3;
        } else {
            ++s;
            continue;
        }
        ++s;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++s) {
            // A byte that is not 10xxxxxx ends the sequence without being consumed. It is then
            // read again as a lead byte on the next pass. A NUL also fails this test, so a
            // sequence truncated at the end of the string never reads past the terminator.
            if ((*s & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (*s & 0x3F);
        }
        if (!ok) continue;
        if (cp >= 0x10000) {
            // A pair never gets split across the limit. With one unit left, decoding ends here
            // instead of writing half a surrogate pair.
            if (n + 2 > max) break;
            cp -= 0x10000;
            // Example: U+1F600 less 0x10000 is 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D,
            // and the low unit is 0xDC00 + 0x200 = 0xDE00.
            out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
    }
    // The count of UTF-16 units written, not of characters, so a surrogate pair counts as two.
    return n;
}

}  // namespace platform
