// The game's window messages turned into the toolkit's mouse and key state while a menu runs.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

// The toolkit key code of a virtual key; 0 for keys that queue nothing from their key message.
uint32_t TranslateVirtualKey(uint32_t virtualKey);

// Stores a game-window client position as a menu position (minus the session's offsets).
void SetMenuMousePosition(int32_t clientX, int32_t clientY);

// Everything the message export does after its call frame: answers true when the menu took the
// message, so that the game skips its own handling.
bool HandleMenuWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the session has seen its first window message; a new session clears it.
bool WasMenuMouseSeen();
void SetMenuMouseSeen(bool on);
