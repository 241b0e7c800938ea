// Engine facade: bringing the platform backend up and down for the program's entry, so that the
// game reaches the machine only through the engine.
#include "engine/Engine.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/files/ResFile.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"

#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Module.h"
#include "platform/Random.h"
#include "platform/StopSignals.h"

bool Engine::startPlatform(const char* backend) {
    // The data, the settings, the log and the library live beside the program, wherever the
    // shell was and whatever link started it.
    if (!platform::enterExecutableFolder())
        std::fprintf(stderr, "Pelmo: cannot work in the program's own folder; staying in the current one\n");
    platform::seedRandom(static_cast<uint32_t>(platform::clock().calendarSeconds()));
    return platform::startBackend(backend);
}

void Engine::stopPlatform() { platform::stopBackend(); }

bool Engine::checkGameData() {
    struct stat st {};
    // A loose data folder (a developer's layout) holds the game without any pack.
    if (stat(platform::resolvePath(kShortName).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    const std::string pack = std::string(kShortName) + "0.apk";
    std::string why;
    if (PackSet::check(pack, why)) return true;
    const std::string text = "The game's data pack \"" + pack + "\" " + why + ". The game cannot run; please install it again.";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return false;
}

bool Engine::stopSignalled() { return platform::stopSignalled(); }
