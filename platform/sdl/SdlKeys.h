// SDL key symbols to virtual key codes and set-1 scan codes.
#pragma once

#include <SDL.h>

#include "platform/Win32.h"

namespace platform {

struct KeyCodes {
    WPARAM vk = 0;
    unsigned scan = 0;
    bool extended = false;
};

KeyCodes translateKey(SDL_Keycode sym, SDL_Scancode scancode);
// Decodes UTF-8 into UTF-16 units; answers how many were written (at most max).
int utf8ToUtf16(const char* text, char16_t* out, int max);

}  // namespace platform
