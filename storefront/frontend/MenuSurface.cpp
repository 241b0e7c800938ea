// Ownership of the menu's surface and screen window across sessions of one size.
#include "storefront/frontend/MenuSurface.h"

#include "storefront/graphics/Proxy/CDirtyRectFrame.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

MenuSurface& MenuSurface::Instance() {
    static MenuSurface record;
    return record;
}

// Left to omdll_ShutDown: at process exit the toolkit it would call into may be gone already.
MenuSurface::~MenuSurface() = default;

void MenuSurface::ScaledDesignSize(float scale, int32_t& width, int32_t& height) {
    width = static_cast<int32_t>(1024.0f * scale);
    height = static_cast<int32_t>(768.0f * scale);
}

void MenuSurface::Build(int32_t width, int32_t height, CFont* font) {
    BuildSurface(width, height);
    BuildDesktop(font);
}

void MenuSurface::BuildSurface(int32_t width, int32_t height) {
    Destroy();
    m_surface = new CDirtyRectFrame();
    m_surface->SetBufferCount(1);
    m_surface->Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), GetDisplayBitDepth());
}

void MenuSurface::BuildDesktop(CFont* font) {
    if (m_desktop == nullptr && m_surface != nullptr) m_desktop = new CScreenWindow(m_surface, font);
}

void MenuSurface::Destroy() {
    // The screen draws into the surface, so it goes first.
    delete m_desktop;
    m_desktop = nullptr;
    delete m_surface;
    m_surface = nullptr;
    m_firstFrameBuffer = nullptr;
    m_updateRects.clear();
    m_hasUpdateList = false;
}

void TickMenuDesktop(float seconds) {
    CScreenWindow* desktop = MenuSurface::Instance().GetDesktop();
    if (desktop != nullptr) desktop->Update(seconds);
}
