// The menu session's drawing objects: the 16-bit surface, the screen window over it, the first
// buffer of the session and the list of rectangles the last frame changed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Win32.h"

class CDirtyRectFrame;
class CFont;
class CFrameInterface;
class CScreenWindow;

// One tick of 1/30 s that lets a window asked to close do so when no more frames follow.
constexpr float kMenuClosingTick = 0.033333335f;

class MenuSurface {
public:
    MenuSurface() = default;
    ~MenuSurface();
    MenuSurface(const MenuSurface&) = delete;
    MenuSurface& operator=(const MenuSurface&) = delete;

    static MenuSurface& Instance();

    // The surface's size for a menu scale: the 1024 x 768 design scaled and truncated to whole pixels.
    static void ScaledDesignSize(float scale, int32_t& width, int32_t& height);

    // Replaces the surface and the screen window with new ones of the given size, at the display depth.
    void Build(int32_t width, int32_t height, CFont* font);
    // Build in two halves, for a session that shows a plain page at once: the surface alone (no
    // screen window until BuildDesktop), then the screen window over it (its window look loads the
    // window textures), unless there is one.
    void BuildSurface(int32_t width, int32_t height);
    void BuildDesktop(CFont* font);
    // Deletes the screen window (with its tree) and the surface.
    void Destroy();

    CDirtyRectFrame* GetSurface() const { return m_surface; }
    CScreenWindow* GetDesktop() const { return m_desktop; }

    // A new session starts without a first buffer, so its first frame is drawn whole.
    const void* GetFirstFrameBuffer() const { return m_firstFrameBuffer; }
    void SetFirstFrameBuffer(const void* buffer) { m_firstFrameBuffer = buffer; }

    // The last drawn frame's changed rectangles in the game buffer's coordinates; null before any.
    const std::vector<RECT>* GetUpdateRects() const { return m_hasUpdateList ? &m_updateRects : nullptr; }
    std::vector<RECT>& TakeUpdateList()
    {
        m_hasUpdateList = true;
        return m_updateRects;
    }

private:
    CDirtyRectFrame* m_surface = nullptr;
    CScreenWindow* m_desktop = nullptr;
    const void* m_firstFrameBuffer = nullptr;
    std::vector<RECT> m_updateRects;
    bool m_hasUpdateList = false;
};

// Ticks the screen window once, when there is one.
void TickMenuDesktop(float seconds);
