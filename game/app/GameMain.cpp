// The game's entry into the engine's life cycle.
#include "engine/Engine.h"
#include "game/app/GameStartup.h"
#include "game/screens/PlayScreen.h"

int gameMain() { return runGame(*getEngine()); }
