// The scene state's lifetime: the shared empty shape is the only thing it owns itself.
#include "engine/scene/SceneState.h"

#include "engine/scene/Shape.h"

SceneState::SceneState() = default;

SceneState::~SceneState() { delete emptyShape; }
