// Engine facade: bringing the platform backend up and down for the program's entry, so that the
// game reaches the machine only through the engine.
#include "engine/Engine.h"

#include <cstdio>

#include "platform/AppIdentity.h"
#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/HeapTuning.h"
#include "platform/libs/Module.h"
#include "platform/Random.h"
#include "platform/process/StartupMarks.h"
#include "platform/process/StopSignals.h"
#include "platform/files/UserFolders.h"

bool Engine::startPlatform(const char* backend) {
    // The program's entry comes here first: the loader's work is done.
    platform::startupMark('M');
    platform::prepareHeapForLoading();
    // In the run folder the data, the settings and the library live beside the program; an install
    // keeps its data in its own folder, found from the program's place. Either way wherever the
    // shell was and whatever link started it.
    if (!platform::enterDataFolder())
        std::fprintf(stderr, "Pelmo: cannot work in the game's data folder; staying in the current one\n");
    platform::seedRandom(static_cast<uint32_t>(platform::clock().calendarSeconds()));
    return platform::startBackend(backend);
}

void Engine::setProgramIdentity(const char* name, const char* windowClass, const char* folderName,
                                const uint32_t* icon, int iconSide) {
    platform::AppIdentity identity;
    identity.name = name ? name : "";
    identity.windowClass = windowClass ? windowClass : "";
    identity.icon = icon;
    identity.iconSide = icon ? iconSide : 0;
    platform::setAppIdentity(identity);
    if (folderName) platform::setFolderName(folderName);
}

void Engine::stopPlatform() {
    platform::stopBackend();
    // The last of the program's own shutdown, whichever way the run ended.
    platform::endMark();
}

bool Engine::stopSignalled() { return platform::stopSignalled(); }

void Engine::startupPhase(char mark) { platform::startupMark(mark); }
