// One frame of the menu session: the tick, the drawing into the surface and the copy into the game's buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Win32.h"

class CDirtyRectFrame;
class CFrame;
class CFrameInterface;
class ScaledFrameBuild;

// Where the menu sits in the game's buffer and how that buffer is laid out.
struct GameBufferTarget {
    uint8_t* buffer = nullptr;
    int32_t pitch = 0;       // bytes from one row to the next
    uint16_t mode = 0;       // 0 palette, 1 5-5-5, 2 5-6-5, 3 24-bit, 4 32-bit
    int32_t menuWidth = 0;
    int32_t menuHeight = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The frame library's "Referral_Background" (loaded now when it was not), or null without it.
CFrame* MenuBackgroundPicture();
// The session's background: the frame library's "Referral_Background", as the cached copy scaled to
// the desktop when its size differs; null without it (the surface is then cleared to its plain colour).
const CFrameInterface* MenuBackground(int32_t width, int32_t height);
// The making of that scaled copy in bounded steps; null when there is nothing to make (no picture,
// an empty size, or the picture's own size).
std::unique_ptr<ScaledFrameBuild> MenuBackgroundBuild(int32_t width, int32_t height);

// A full frame: the menu's rows of the buffer cleared to 0 and the whole surface marked for copying.
void PrepareFullMenuFrame(CDirtyRectFrame& surface, const GameBufferTarget& target);

// Copies the surface's changed runs into the buffer at the menu's offset, converting to the buffer's
// mode, fills `updates` with the changed rectangles (one covering the menu area for a full frame)
// and puts the background back on the surface for the next frame. An unknown mode copies nothing.
void CopyMenuSurface(CDirtyRectFrame& surface, const GameBufferTarget& target, bool full, std::vector<RECT>& updates);

// The work of the drawing export after its usage checks.
void DrawMenuFrame(void* buffer, int32_t pitch, uint16_t bufferMode, uint16_t drawType, bool skipSharedUpdate,
                   bool showLastUpdateFailed);
