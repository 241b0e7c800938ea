// Chooses the blends' instruction-set form once from the processor and dispatches each blit to it.
#include "engine/raster/RasterForms.h"

#include <atomic>

#include "engine/raster/Raster.h"
#include "platform/PlainRoutines.h"

namespace {

std::atomic<int> g_forcedPlain{-1};  // -1: not yet read from the environment

// The wide forms need the processor's support and the system's saving of the wide registers;
// the compiler's check covers both.
CpuFeatures thisProcessor() {
    CpuFeatures f;
    f.avx2 = __builtin_cpu_supports("avx2");
    f.avx512f = __builtin_cpu_supports("avx512f");
    f.avx512bw = __builtin_cpu_supports("avx512bw");
    return f;
}

RasterForm detectedForm() {
    static const RasterForm form = rasterFormFor(thisProcessor());
    return form;
}

raster::Routines familyOf(RasterForm form) {
    switch (form) {
    case RasterForm::Avx512: return {raster::normalAvx512, raster::addAvx512};
    case RasterForm::Avx2: return {raster::normalAvx2, raster::addAvx2};
    case RasterForm::Sse2: return {raster::normalSse2, raster::addSse2};
    default: return {raster::normalPlain, raster::addPlain};
    }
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

// The 512-bit routines use byte and word operations: the foundation alone (some early parts
// have it without them) would fault on the first blend. Every processor with them has AVX2.
RasterForm rasterFormFor(const CpuFeatures& features) {
    if (features.avx512f && features.avx512bw && features.avx2) return RasterForm::Avx512;
    if (features.avx2) return RasterForm::Avx2;
    return RasterForm::Sse2;
}

RasterForm rasterForm() { return forcedPlain() ? RasterForm::Plain : detectedForm(); }

bool rasterFormAvailable(RasterForm form) { return static_cast<int>(form) <= static_cast<int>(detectedForm()); }

void forcePlainRasterRoutines(bool force) { g_forcedPlain.store(force ? 1 : 0, std::memory_order_relaxed); }

bool plainRasterRoutinesForced() { return forcedPlain(); }

namespace raster {

// A form the processor lacks falls back to the widest narrower one it runs.
RasterRoutine normalIn(RasterForm form) { return familyOf(rasterFormAvailable(form) ? form : detectedForm()).normal; }

RasterRoutine addIn(RasterForm form) { return familyOf(rasterFormAvailable(form) ? form : detectedForm()).add; }

Routines routinesFor(const CpuFeatures& features) { return familyOf(rasterFormFor(features)); }

void normal(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    normalIn(rasterForm())(ctx, src, dst, w, h, sp, dp);
}

void add(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    addIn(rasterForm())(ctx, src, dst, w, h, sp, dp);
}

}  // namespace raster
