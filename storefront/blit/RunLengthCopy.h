// Whole-row decoders of 16-bit two-plane run-length frames at full strength, in line, per instruction set.
#pragma once

#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/RunLengthPlanes.h"

namespace RunLengthCopy {

// The opaque plane's rows sr.y1 .. into d at dr (which takes whole rows: RunLength::TakesWholeRows),
// each row followed by the edge plane's row when edge and coverage are given. Opaque runs are copied
// and filled with no call per run (the copy and store span families' bytes), edge runs blended at each
// pixel's coverage (the four-lane coverage families' bytes). A run that would cross the row's end is
// cut there.
void WholeRows16Sse2(const RunLength::Plane& opaque, const RunLength::Plane* edge, const RunLength::Plane* coverage,
                     const Rect& sr, const PixelView* d, const Rect& dr);
void WholeRows16Avx2(const RunLength::Plane& opaque, const RunLength::Plane* edge, const RunLength::Plane* coverage,
                     const Rect& sr, const PixelView* d, const Rect& dr);

} // namespace RunLengthCopy
