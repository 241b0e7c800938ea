// What an SDL window carries for every module of the process: the handle of the registry record
// that made it, so that a module with another registry can name the window under the mouse.
#pragma once

namespace platform {

constexpr const char* kSdlWindowHandleData = "pelmo.hwnd";

}  // namespace platform
