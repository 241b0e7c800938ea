// Fixture: a facade area file, which may include the facade and use the process's engine.
#include "engine/Engine.h"
#include "engine/facade/Internal.h"

Engine* current() { return getEngine(); }
