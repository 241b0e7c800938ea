// The scene state's lifetime: the shared empty shape is the only thing it owns itself.
#include "engine/SceneState.h"

#include "engine/Shape.h"

SceneState::SceneState() = default;

SceneState::~SceneState() { delete emptyShape; }
