// A menu session opened over several frames: the pictures are loaded (compiled from their sheets on a
// first visit) a few at a time, then the background and the session window, so no single frame of
// the game holds all of it; the frames meanwhile show the plain page.
#pragma once

#include <chrono>
#include <cstdint>

// The session's surface and desktop are built; its window is opened by the frames that follow.
void BeginMenuSessionOpening(uint16_t MenuType);
// True from the beginning until the session window is open (or the session ended first).
bool IsMenuSessionOpening();
// One frame's share of the opening: at least one step, more while the frame's few milliseconds last;
// the last step opens the session window. The opening's first frame takes none, so the game's click
// is answered at once: true for that frame (the caller shows the plain page whole).
bool ContinueMenuSessionOpening(int32_t width, int32_t height);
// The session ended (or the library stops) before its window opened: nothing more is opened.
void DropMenuSessionOpening();
// The steps the opening in progress has taken (none before or after one).
uint32_t GetMenuOpeningStepCount();
// The clock by which a frame's share of the opening is measured; null puts back the real one (tests
// count steps with a clock of their own).
using MenuOpeningClock = std::chrono::steady_clock::time_point (*)();
void SetMenuOpeningClock(MenuOpeningClock clock);
