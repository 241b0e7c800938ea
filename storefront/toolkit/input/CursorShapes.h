// The cursor shape table: cursor images by shape number (0 pointer, 1 text, 23 finger, 7 to 22
// sizing and scrolling).
#pragma once

#include <cstdint>

class CSequence;

constexpr uint32_t kCursorShapeCount = 32;

// An empty or unknown entry answers the image of shape 0.
CSequence* GetCursorShapeImage(uint32_t shape);
void SetCursorShapeImage(uint32_t shape, CSequence* image);
void ClearCursorShapes();
