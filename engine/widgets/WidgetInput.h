// Mouse, key and character input handed to every widget active for input.
#pragma once

#include "engine/input/Input.h"

class PtrArray;
class Shape;

// Widgets of the widget list (the scene's), in its order, that the current root holds and that the last walk
// put in the draw list. Each gets the matching operation; one released by an earlier widget's
// report is skipped.
void widgetsMouseInput(Shape* root, PtrArray& widgets, MouseKind kind, int x, int y);
void widgetsKeyInput(Shape* root, PtrArray& widgets, bool down, int key);
void widgetsCharInput(Shape* root, PtrArray& widgets, int code);
