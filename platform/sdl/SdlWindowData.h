// What an SDL window carries for every module of the process: the handle of the registry record
// that made it, so that a module with another registry can name the window under the mouse, and
// the size of the frame it shows, so that the pointer maps to the frame where no renderer maps it.
#pragma once

namespace platform {

constexpr const char* kSdlWindowHandleData = "pelmo.hwnd";
constexpr const char* kSdlFrameSizeData = "pelmo.frame";

struct SdlFrameSize {
    int width = 0;
    int height = 0;
};

}  // namespace platform
