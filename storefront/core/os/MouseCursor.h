// The system mouse cursor as the toolkit uses it: moved, hidden while the library draws its own,
// and shown again.
#pragma once

// Moves the cursor to (x, y) in client coordinates of the game window.
void SetMousePosition(int x, int y);
// Hides the system cursor and keeps the one it replaced for ShowMouseCursor.
void HideMouseCursor();
// Shows the cursor HideMouseCursor kept, or the arrow when none was kept.
void ShowMouseCursor();
