// The system cursor's shape: the arrow or none. Setting none hides the system cursor so the
// library can draw its own.
#pragma once

struct PlatformCursor;
using HCURSOR = PlatformCursor*;

// The standard arrow cursor.
HCURSOR LoadArrowCursor();
// Makes the cursor current (null hides it) and answers the one it replaced. The arrow is current
// at start.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
