// Telling the user about fatal conditions: a modal box over the game window.
#pragma once

// Shows the text in an OK box with the arrow cursor, owned by the game window when known, and
// hides the cursor afterwards.
void ShowMessageBox(const char* title, const char* text);
// Brings the desktop forward; the desktop here has no window of ours to raise, so nothing happens.
void ActivateDesktop();
