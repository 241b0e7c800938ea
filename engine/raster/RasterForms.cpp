// Chooses the blends' instruction-set form once from the processor and dispatches each blit to it.
#include "engine/raster/RasterForms.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/raster/Raster.h"

namespace {

std::atomic<int> g_forcedPlain{-1};  // -1: not yet read from the environment

RasterForm detectedForm() {
    // AVX2 needs the processor's support and the system's saving of the wide registers; the
    // compiler's check covers both.
    static const RasterForm form = __builtin_cpu_supports("avx2") ? RasterForm::Avx2 : RasterForm::Sse2;
    return form;
}

bool forcedPlain() {
    int v = g_forcedPlain.load(std::memory_order_relaxed);
    if (v < 0) {
        const char* env = std::getenv("PELMO_PLAIN_ROUTINES");
        v = env && std::strcmp(env, "1") == 0 ? 1 : 0;
        int expected = -1;
        if (!g_forcedPlain.compare_exchange_strong(expected, v)) v = expected;
    }
    return v == 1;
}

}  // namespace

RasterForm rasterForm() { return forcedPlain() ? RasterForm::Plain : detectedForm(); }

bool rasterFormAvailable(RasterForm form) { return form != RasterForm::Avx2 || detectedForm() == RasterForm::Avx2; }

void forcePlainRasterRoutines(bool force) { g_forcedPlain.store(force ? 1 : 0, std::memory_order_relaxed); }

bool plainRasterRoutinesForced() { return forcedPlain(); }

namespace raster {

RasterRoutine normalIn(RasterForm form) {
    switch (form) {
    case RasterForm::Avx2: return rasterFormAvailable(form) ? normalAvx2 : normalSse2;
    case RasterForm::Sse2: return normalSse2;
    default: return normalPlain;
    }
}

RasterRoutine addIn(RasterForm form) {
    switch (form) {
    case RasterForm::Avx2: return rasterFormAvailable(form) ? addAvx2 : addSse2;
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
