// Chooses the blends' instruction-set form once from the processor and dispatches each blit to it.
#include "engine/raster/RasterForms.h"

#include <atomic>

#include "engine/raster/Raster.h"
#include "platform/PlainRoutines.h"

namespace {

std::atomic<int> g_forcedPlain{-1};  // -1: not yet read from the environment

RasterForm detectedForm() {
    // The wide forms need the processor's support and the system's saving of the wide registers;
    // the compiler's check covers both. The 512-bit form uses the foundation and the byte-word ops.
    static const RasterForm form = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                       ? RasterForm::Avx512
                                       : __builtin_cpu_supports("avx2") ? RasterForm::Avx2 : RasterForm::Sse2;
    return form;
}

bool forcedPlain() {
    int v = g_forcedPlain.load(std::memory_order_relaxed);
    if (v < 0) {
        v = platform::plainRoutinesAsked() ? 1 : 0;
        int expected = -1;
        if (!g_forcedPlain.compare_exchange_strong(expected, v)) v = expected;
    }
    return v == 1;
}

}  // namespace

RasterForm rasterForm() { return forcedPlain() ? RasterForm::Plain : detectedForm(); }

bool rasterFormAvailable(RasterForm form) { return static_cast<int>(form) <= static_cast<int>(detectedForm()); }

void forcePlainRasterRoutines(bool force) { g_forcedPlain.store(force ? 1 : 0, std::memory_order_relaxed); }

bool plainRasterRoutinesForced() { return forcedPlain(); }

namespace raster {

// A form the processor lacks falls back to the widest narrower one it runs.
RasterRoutine normalIn(RasterForm form) {
    if (!rasterFormAvailable(form)) form = detectedForm();
    switch (form) {
    case RasterForm::Avx512: return normalAvx512;
    case RasterForm::Avx2: return normalAvx2;
    case RasterForm::Sse2: return normalSse2;
    default: return normalPlain;
    }
}

RasterRoutine addIn(RasterForm form) {
    if (!rasterFormAvailable(form)) form = detectedForm();
    switch (form) {
    case RasterForm::Avx512: return addAvx512;
    case RasterForm::Avx2: return addAvx2;
    case RasterForm::Sse2: return addSse2;
    default: return addPlain;
    }
}

void normal(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    normalIn(rasterForm())(ctx, src, dst, w, h, sp, dp);
}

void add(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    addIn(rasterForm())(ctx, src, dst, w, h, sp, dp);
}

}  // namespace raster
