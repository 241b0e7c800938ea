// The instruction-set forms of the rasteriser's hot blends (normal and additive), the once-made choice
// between them, and the switch that forces the plain form.
#pragma once

#include "engine/scene/SceneState.h"

enum class RasterForm : int { Plain = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

// The processor features the choice of form depends on.
struct CpuFeatures {
    bool avx2 = false;
    bool avx512f = false;   // the 512-bit foundation
    bool avx512bw = false;  // the 512-bit byte and word operations the blends use
};

// The widest form a processor with `features` runs in full (SSE2 is always there on x86-64).
RasterForm rasterFormFor(const CpuFeatures& features);

// The form the blends use now: the best the processor runs (checked once), or Plain when forced.
RasterForm rasterForm();
// Whether this processor runs the form (Plain and SSE2 always on x86-64; each wider form needs the
// narrower ones too).
bool rasterFormAvailable(RasterForm form);
// Forces the plain routines from now on (or lifts that). PELMO_PLAIN_ROUTINES=1 in the environment
// sets it for a whole run, read on the first choice.
void forcePlainRasterRoutines(bool force);
bool plainRasterRoutinesForced();

namespace raster {
// Every form gives the plain form's bytes; the dispatching `normal` and `add` pick by rasterForm().
void normalPlain(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void normalSse2(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void normalAvx2(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void normalAvx512(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void addPlain(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void addSse2(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void addAvx2(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void addAvx512(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);

RasterRoutine normalIn(RasterForm form);
RasterRoutine addIn(RasterForm form);

// The blends a processor with `features` gets.
struct Routines {
    RasterRoutine normal;
    RasterRoutine add;
};
Routines routinesFor(const CpuFeatures& features);
}  // namespace raster
