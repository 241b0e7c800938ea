// The display's sizes for settings that must fit it; false without a display.
#pragma once

namespace platform {
// The whole display, which a full-screen window covers.
bool DisplaySize(int* width, int* height);
}  // namespace platform
