// Mouse, key and character input handed to every widget active for input.
#pragma once

#include "engine/facade/Input.h"

class Engine;

// Widgets of the widget list, in its order, that the current root holds and that the last walk
// put in the draw list. Each gets the matching operation; one released by an earlier widget's
// report is skipped.
void widgetsMouseInput(Engine& engine, MouseKind kind, int x, int y);
void widgetsKeyInput(Engine& engine, bool down, int key);
void widgetsCharInput(Engine& engine, int code);
