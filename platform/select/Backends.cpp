// The backend table and the start-up choice.
#include "platform/Backends.h"
#include "platform/process/StopSignals.h"

#include "platform/audio/AudioBackends.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

const BackendEntry kBackends[] = {
    {"sdl", &createSdlBackend},
    {"headless", &createHeadlessBackend},
};

}  // namespace

bool startBackend(const char* name) {
    if (!name) name = std::getenv("PELMO_BACKEND");
    if (!name || !*name) name = "sdl";
    for (const BackendEntry& e : kBackends) {
        if (std::strcmp(e.name, name) != 0) continue;
        std::unique_ptr<Backend> b = e.create();
        if (!b) {
            std::fprintf(stderr, "platform: backend '%s' could not start\n", name);
            return false;
        }
        setBackend(std::move(b));
        // Both backends end in order on a stop signal, from the first moment a backend runs.
        catchStopSignals();
        // The audio output follows the window backend unless PELMO_AUDIO names another.
        startAudioBackend(nullptr);
        return true;
    }
    std::fprintf(stderr, "platform: no backend named '%s'\n", name);
    return false;
}

void stopBackend() {
    stopAudioBackend();
    setBackend(nullptr);
    releaseStopSignals();
}

}  // namespace platform
