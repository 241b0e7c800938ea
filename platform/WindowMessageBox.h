// A message box drawn inside a window over the pictures it presents and answered there while the
// frames go on: the box a frame loop must never stop for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win32.h"

namespace platform {

// Says the box as every box is said (standard error, and a test's hook, which then answers it in
// the player's place), and leaves it standing in `window` until the player answers its one button,
// OK: a click on it, or Enter, Space or Escape pressed while it stands. Returns at once. Meanwhile
// the window's presses (buttons, wheel, keys, typed text) go to the box; its mouse moves, and the
// releases of what was pressed before the box came, still go to the window. A box of the same text
// and caption as one standing is not stacked behind it. A null window is the one with the focus,
// else the first one shown; with no window at all (no frames run to be held), or no display to
// show one (nobody would answer it), the box is a plain MessageBoxA.
void showMessageBoxInWindow(HWND window, const char* text, const char* caption);
// How many boxes so shown stand in the window, unanswered.
int messageBoxesStandingIn(HWND window);

// Where the box and its parts fall in a picture of width x height pixels (a box larger than the
// picture is centred on it and cut at its edges).
struct MessageBoxLayout {
    RECT box;
    RECT captionBar;
    RECT text;
    RECT button;
    // Each pixel of the built-in font drawn as a square of this side.
    int scale = 1;
    // The text broken at spaces (and at its own line breaks) into lines that fit the box.
    std::vector<std::string> lines;
};
MessageBoxLayout layoutMessageBox(int width, int height, const char* text, const char* caption);

// The window layer's side: it asks these as it presents and as it hands out messages.
namespace windowbox {
// The picture to show: `pixels` itself while no box stands in the window, else a copy with the
// front box drawn on it (its pitch then width * 4 bytes, set in `pitchBytes`).
const uint32_t* framed(HWND window, const uint32_t* pixels, int width, int height, int& pitchBytes);
// True when a box standing in the message's window took the message.
bool takes(const MSG& msg);
// The window is gone, and its boxes with it.
void forget(HWND window);
// Answered by the window layer: the window with the focus, else the first one shown, else null.
HWND defaultWindow();
}  // namespace windowbox

}  // namespace platform
