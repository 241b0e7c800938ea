// Pelmo's entry: seed the generator, choose the platform backend, start the engine, run the
// game, shut down in order.
#include <cstdio>

#include "engine/Engine.h"
#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Random.h"

int gameMain();

int main() {
    platform::seedRandom(static_cast<uint32_t>(platform::clock().calendarSeconds()));
    if (!platform::startBackend(nullptr)) {
        std::fprintf(stderr, "Pelmo: no video backend could start\n");
        return 255;
    }
    static Engine engine;
    setEngine(&engine);
    engine.startup();
    gameMain();
    engine.shutdown();
    platform::stopBackend();
    // A finished run is a success to the shell that started it.
    return 0;
}
