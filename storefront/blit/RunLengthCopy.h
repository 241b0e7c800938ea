// The opaque plane of a 16-bit run-length frame copied whole row by whole row, in line, per instruction set.
#pragma once

#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/RunLengthPlanes.h"

namespace RunLengthCopy {

// The plane's rows sr.y1 .. into d at dr (which takes whole rows: RunLength::TakesWholeRows); literal
// runs copied and repeat runs stored with no call per run and no edge tests. The copy and store span
// families' bytes; a run that would cross the row's end is cut there.
void WholeRows16Sse2(const RunLength::Plane& plane, const Rect& sr, const PixelView* d, const Rect& dr);
void WholeRows16Avx2(const RunLength::Plane& plane, const Rect& sr, const PixelView* d, const Rect& dr);

} // namespace RunLengthCopy
