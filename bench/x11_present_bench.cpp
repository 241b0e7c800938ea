// Scaling the game's 640 x 480 frame into a 1920 x 1080 window: our letterboxing bilinear scaler
// beside SDL's software renderer doing the same (linear filtering, logical size), and ours on the
// title screen's changed area at 1024 x 768; and, on a display,
// the wall time of each present of a full-screen window by the path PELMO_PRESENT names (texture:
// SDL's renderer, x11: ours; unset: chosen by cost), with its longest.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Backends.h"
#include "platform/Window.h"
#include "platform/x11/FrameScaler.h"

namespace {

constexpr int kFrameW = 640, kFrameH = 480, kWindowW = 1920, kWindowH = 1080;

// A picture that differs everywhere from the one `step` before.
void paint(std::vector<uint32_t>& f, int step) {
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x)
            f[static_cast<size_t>(y) * kFrameW + x] = 0xFF000000u | static_cast<uint32_t>((x + step) & 0xFF) << 16 |
                                                      static_cast<uint32_t>((y + 3 * step) & 0xFF) << 8 |
                                                      static_cast<uint32_t>((x ^ y) + step) & 0xFFu;
}

// Our scaler in `form` drawing `changed` of the frame into a window of `windowW` x `windowH`, again
// and again; false where the processor lacks the form.
bool scaleRepeatedly(benchmark::State& state, platform::FrameScalingForm form, int windowW, int windowH,
                     const RECT& changed) {
    if (!platform::frameScalingFormAvailable(form)) {
        state.SkipWithError("the processor lacks this form");
        return false;
    }
    platform::forceFrameScalingForm(form);
    std::vector<uint32_t> frame(static_cast<size_t>(kFrameW) * kFrameH),
        image(static_cast<size_t>(windowW) * windowH);
    paint(frame, 0);
    platform::FrameScaler scaler;
    scaler.setSizes(kFrameW, kFrameH, windowW, windowH);
    scaler.fillBars(image.data(), windowW);
    for (auto _ : state) {
        scaler.draw(frame.data(), kFrameW, changed, image.data(), windowW);
        benchmark::DoNotOptimize(image.data());
    }
    platform::forceFrameScalingForm(platform::FrameScalingForm::Best);
    return true;
}

// Arguments: the frame rows changed, and the routines' form (0 plain, 1 SSE2, 2 AVX2).
void BM_ScaleOurs(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    if (scaleRepeatedly(state, static_cast<platform::FrameScalingForm>(state.range(1)), kWindowW, kWindowH,
                        RECT{0, 0, kFrameW, rows}))
        state.counters["frame_rows"] = rows;
}

// The title screen's update: a 600 x 280 changed area of the frame into a 1024 x 768 window, the
// scale where the across mix showed in the main thread's profile. Argument: the routines' form.
void BM_ScaleTitleArea(benchmark::State& state) {
    scaleRepeatedly(state, static_cast<platform::FrameScalingForm>(state.range(0)), 1024, 768, RECT{20, 100, 620, 380});
}

void BM_ScaleSdlSoftware(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWindowW, kWindowH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* t =
        r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kFrameW, kFrameH) : nullptr;
    if (!t) {
        state.SkipWithError("SDL's software renderer did not start");
        return;
    }
    SDL_RenderSetLogicalSize(r, kFrameW, kFrameH);
    std::vector<uint32_t> frame(static_cast<size_t>(kFrameW) * kFrameH);
    paint(frame, 0);
    SDL_UpdateTexture(t, nullptr, frame.data(), kFrameW * 4);
    for (auto _ : state) {
        SDL_RenderClear(r);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        benchmark::DoNotOptimize(target->pixels);
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

// Each present's own wall time, the game's pace kept between them (a present sent faster than the
// display takes them would measure a queue, not a frame).
void BM_PresentFullScreen(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !platform::startBackend("sdl")) {
        state.SkipWithError("no display");
        return;
    }
    platform::WindowDesc desc;
    desc.title = "present bench";
    desc.clientWidth = kFrameW;
    desc.clientHeight = kFrameH;
    HWND window = CreateGameWindow(desc);
    std::vector<uint32_t> frame(static_cast<size_t>(kFrameW) * kFrameH);
    auto pump = [&] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, true)) DispatchMessage(&msg);
    };
    ShowWindow(window, true);
    SetWindowFullscreen(window, true);
    // The window manager's grant comes in its own time.
    for (int i = 0; i < 120; ++i) {
        pump();
        paint(frame, i);
        PresentFrame(window, frame.data(), kFrameW, kFrameH, kFrameW * 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    using Clock = std::chrono::steady_clock;
    double longest = 0, total = 0;
    int64_t count = 0;
    int step = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        pump();
        paint(frame, ++step);
        const auto start = Clock::now();
        PresentFrame(window, frame.data(), kFrameW, kFrameH, kFrameW * 4);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        longest = std::max(longest, took);
        total += took;
        ++count;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        if (Clock::now() > next) next = Clock::now();
    }
    state.counters["mean_ms"] = count ? total * 1000 / static_cast<double>(count) : 0;
    state.counters["longest_ms"] = longest * 1000;
    DestroyWindow(window);
    platform::stopBackend();
}

BENCHMARK(BM_ScaleOurs)
    ->Args({kFrameH, 2})
    ->Args({kFrameH, 1})
    ->Args({kFrameH, 0})
    ->Args({48, 2})
    ->Args({48, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleTitleArea)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleSdlSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentFullScreen)->UseManualTime()->Iterations(1800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
