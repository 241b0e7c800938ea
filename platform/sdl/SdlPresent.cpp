// Frame presentation through our X11 image, a window surface or a streaming texture, sending only
// changed rows.
#include "platform/sdl/SdlPresent.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process/TraceMarks.h"
#include "platform/sdl/SdlDesktop.h"

namespace platform {
namespace {

// PELMO_PRESENT=texture, =surface or =x11 forces one path (tests compare them); unset chooses by
// cost.
enum class Path { Choose, Texture, Surface, X11 };

Path forcedPath() {
    const char* v = std::getenv("PELMO_PRESENT");
    if (v && std::strcmp(v, "texture") == 0) return Path::Texture;
    if (v && std::strcmp(v, "surface") == 0) return Path::Surface;
    if (v && std::strcmp(v, "x11") == 0) return Path::X11;
    return Path::Choose;
}

bool containsAny(const char* text, std::initializer_list<const char*> words) {
    if (!text) return false;
    for (const char* w : words)
        if (std::strstr(text, w)) return true;
    return false;
}

void dropRenderer(SDL_Renderer*& renderer, SdlPresentation& p) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture = nullptr;
    p.texWidth = p.texHeight = 0;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
}

// The window surface shows the frame unscaled; a window of another size (full-screen on a larger
// display) takes the renderer's scaling.
bool fitsOneToOne(SDL_Window* window, int width, int height) {
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    return pw == width && ph == height;
}

// The window surface when it can take the frame's pixels, else null.
SDL_Surface* windowSurface(SDL_Window* window, int width, int height) {
    // The surface must be the display system's own buffer (shared memory on X11), not another
    // texture behind SDL's back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->w != width || s->h != height || s->format->BytesPerPixel != 4) return nullptr;
    return s;
}

bool toSurface(SDL_Window* window, SdlPresentation& p, SDL_Surface* s, const uint32_t* pixels, int width, int height,
               int pitchBytes) {
    if (!p.throughSurface || s != p.surface) p.changes.invalidate();
    p.throughSurface = true;
    p.surface = s;
    p.waited = false;
    const std::vector<ChangedRect>& rects = p.changes.update(pixels, width, height, pitchBytes);
    if (rects.empty()) return true;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    // X11's 24-bit visual is XRGB: the engine's bytes as they are, the unused byte ignored.
    const Uint32 format = s->format->format;
    const bool sameLayout = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Rect out[FrameChanges::kMaxRects];
    int n = 0;
    for (const ChangedRect& r : rects) {
        const auto* from = reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(r.y) * pitchBytes + r.x * 4;
        auto* to = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(r.y) * s->pitch + r.x * 4;
        if (sameLayout) {
            for (int y = 0; y < r.height; ++y)
                std::memcpy(to + static_cast<size_t>(y) * s->pitch, from + static_cast<size_t>(y) * pitchBytes,
                            static_cast<size_t>(r.width) * 4);
        } else {
            SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_ARGB8888, from, pitchBytes, format, to, s->pitch);
        }
        out[n++] = SDL_Rect{r.x, r.y, r.width, r.height};
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return SDL_UpdateWindowSurfaceRects(window, out, n) == 0;
}

// Our X11 present for the window, opened at its first use; null where SDL's window is not on X11 or
// the server lacks what ours needs (the reason said once).
X11Present* x11Present(SDL_Window* window, SdlPresentation& p) {
    if (p.x11) return p.x11.get();
    if (p.x11Refused) return nullptr;
    p.x11Refused = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto present = std::make_unique<X11Present>();
    std::string why;
    if (!present->open(info.info.x11.display, info.info.x11.window, &why)) {
        std::fprintf(stderr, "platform: presenting through SDL: %s\n", why.c_str());
        return nullptr;
    }
    p.x11Refused = false;
    p.x11 = std::move(present);
    return p.x11.get();
}

// Shows the changes through our X11 image; false when ours failed and SDL's paths take over.
bool toX11(SDL_Window* window, SDL_Renderer*& renderer, SdlPresentation& p, X11Present& x11, const uint32_t* pixels,
           int width, int height, int pitchBytes) {
    // The renderer would draw over our image.
    if (renderer) dropRenderer(renderer, p);
    if (p.throughSurface) p.changes.invalidate();
    p.throughSurface = false;
    p.surface = nullptr;
    p.waited = false;
    // SDL's size, kept from the server's events: no round trip per frame.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSizeInPixels(window, &windowWidth, &windowHeight);
    // A frame passed over leaves the kept copy as last shown, so the next sends these changes too.
    if (!x11.ready()) {
        if (x11.failed()) return false;
        traceMark("x11-present-skipped", x11.skipped());
        p.owed = true;
        return true;
    }
    p.owed = false;
    // One to one, the image the server shows from is the kept copy: the changes are found and
    // drawn into it in one pass, where a copy of our own would take a second.
    X11Present::Canvas image;
    if (windowWidth == width && windowHeight == height) {
        image = x11.oneToOne(width, height);
        if (image.failed) return false;
        if (image.fresh) p.changes.invalidate();
    }
    const std::vector<ChangedRect>& rects =
        p.changes.update(pixels, width, height, pitchBytes, image.pixels, image.pitchPixels);
    if (rects.empty()) return true;
    RECT changed[FrameChanges::kMaxRects];
    size_t n = 0;
    for (const ChangedRect& r : rects) changed[n++] = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    if (image.pixels) return x11.putDrawn(changed, n) != X11Present::Result::Failed;
    const bool whole = n == 1 && rects[0].width == width && rects[0].height == height;
    return x11.present(pixels, width, height, pitchBytes, changed, n, whole, windowWidth, windowHeight) !=
           X11Present::Result::Failed;
}

bool toTexture(SDL_Window* window, SDL_Renderer*& renderer, bool display, bool& vsync, SdlPresentation& p,
               const uint32_t* pixels, int width, int height, int pitchBytes) {
    if (p.throughSurface) p.changes.invalidate();
    p.throughSurface = false;
    p.surface = nullptr;
    if (!renderer) {
        // SDL makes an OpenGL renderer by hiding the window, destroying it and making it anew: on a
        // window another program destroyed, a new window would show while the game ends (and the
        // hiding's wait needs the X failures' wake to end).
        if (display && !windowStillOnServer(window)) {
            p.windowLost = true;
            return false;
        }
        renderer = createSdlRenderer(window, width, height, display, &vsync);
        followGameWindow(window);
        if (!renderer) return false;
        p.changes.invalidate();
    }
    if (!p.texture || p.texWidth != width || p.texHeight != height) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        // ARGB8888 as a 32-bit value is blue, green, red, alpha in memory: the engine's layout.
        p.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!p.texture) return false;
        p.texWidth = width;
        p.texHeight = height;
        p.changes.invalidate();
    }
    const std::vector<ChangedRect>& rects = p.changes.update(pixels, width, height, pitchBytes);
    if (rects.empty()) {
        p.waited = false;
        return true;
    }
    for (const ChangedRect& r : rects) {
        const SDL_Rect area{r.x, r.y, r.width, r.height};
        SDL_UpdateTexture(p.texture, &area,
                          reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(r.y) * pitchBytes + r.x * 4,
                          pitchBytes);
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, p.texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    p.waited = vsync;
    return true;
}

}  // namespace

SDL_Renderer* createSdlRenderer(SDL_Window* window, int width, int height, bool display, bool* vsync) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, 0);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    *vsync = false;
    if (!r) return nullptr;
    SDL_RenderSetLogicalSize(r, width, height);
    SDL_RendererInfo info{};
    // Off-screen drivers accept the flag but have no retrace to wait for.
    *vsync = display && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return r;
}

bool rendersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
    // The renderer's context is current after it was made; ask OpenGL who rasterises.
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    return containsAny(name, {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"});
}

bool presentFrameChanges(SDL_Window* window, SDL_Renderer*& renderer, bool display, bool& vsync, SdlPresentation& p,
                         const uint32_t* pixels, int width, int height, int pitchBytes, const ChangedRect* area) {
    if (p.windowLost) return false;
    p.changes.expect(area);
    const Path path = forcedPath();
    // Where rendering is in software anyway, ours: it scales as cheaply and never waits for the
    // server, which SDL's paths both do at every present.
    if (path == Path::X11 || (path == Path::Choose && p.softwareRendering)) {
        if (X11Present* x11 = x11Present(window, p)) {
            if (toX11(window, renderer, p, *x11, pixels, width, height, pitchBytes)) return true;
            // Ours fails first when another program destroyed the window: nothing is left to show on.
            if (!windowStillOnServer(window)) {
                p.windowLost = true;
                return false;
            }
            // The server refused ours: SDL's paths from now on, sent whole.
            p.x11.reset();
            p.x11Refused = true;
            p.changes.invalidate();
        }
    }
    // SDL's paths show every frame they are given.
    p.owed = false;
    const bool trySurface =
        !p.surfaceRefused && (path == Path::Surface || (path == Path::Choose && p.softwareRendering));
    if (trySurface && fitsOneToOne(window, width, height)) {
        // The renderer and the window surface never share a window.
        if (renderer) dropRenderer(renderer, p);
        if (SDL_Surface* s = windowSurface(window, width, height))
            return toSurface(window, p, s, pixels, width, height, pitchBytes);
        // Not offered in a form we can draw on: the texture from now on.
        p.surfaceRefused = true;
    }
    return toTexture(window, renderer, display, vsync, p, pixels, width, height, pitchBytes);
}

void releasePresentation(SdlPresentation& p) {
    // Our connection's image goes before the window it is drawn in.
    p.x11.reset();
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture = nullptr;
    p.surface = nullptr;
}

}  // namespace platform
