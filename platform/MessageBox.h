// Message boxes: always written to stderr and offered to a hook that tests set; shown on screen
// only when a display exists and no hook is set.
#pragma once

#include <functional>

#include "platform/Win32.h"

namespace platform {

using MessageBoxHook = std::function<int(const char* text, const char* caption, UINT type)>;
// The hook answers the button "pressed". An empty hook removes it.
void setMessageBoxHook(MessageBoxHook hook);
bool messageBoxHooked();

}  // namespace platform

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
