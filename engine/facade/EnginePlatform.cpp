// Engine facade: bringing the platform backend up and down for the program's entry, so that the
// game reaches the machine only through the engine.
#include "engine/Engine.h"

#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Random.h"

bool Engine::startPlatform(const char* backend) {
    platform::seedRandom(static_cast<uint32_t>(platform::clock().calendarSeconds()));
    return platform::startBackend(backend);
}

void Engine::stopPlatform() { platform::stopBackend(); }
