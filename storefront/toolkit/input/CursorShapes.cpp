// The cursor shape table.
#include "storefront/toolkit/input/CursorShapes.h"

#include "storefront/toolkit/window/CJWindow.h"

namespace {
CSequence* g_shapes[kCursorShapeCount] = {};
}

// An out-of-range or empty shape falls back to entry 0, which may itself be null.
CSequence* GetCursorShapeImage(uint32_t shape)
{
    if (shape < kCursorShapeCount && g_shapes[shape])
        return g_shapes[shape];
    return g_shapes[0];
}

// Shape numbers past the table are ignored.
void SetCursorShapeImage(uint32_t shape, CSequence* image)
{
    if (shape < kCursorShapeCount)
        g_shapes[shape] = image;
}

void ClearCursorShapes()
{
    for (CSequence*& entry : g_shapes)
        entry = nullptr;
}

void CJWindow::SetCursorShapeFrame(uint32_t index, CSequence* cursorImage) { SetCursorShapeImage(index, cursorImage); }
