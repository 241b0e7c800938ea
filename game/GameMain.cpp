// The game's main function: shows the window and runs the engine's loop once.
#include "engine/Engine.h"

int gameMain() {
    Engine* engine = getEngine();
    engine->showWindow();
    engine->run();
    return 0;
}
