// Pelmo's entry: seed the generator, choose the platform backend, start the engine, run the
// game, shut down in order.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PELMO_LEAK_CHECKED 1
#include <sanitizer/lsan_interface.h>
#endif
#endif
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/files/CheckedPacks.h"
#include "engine/files/GameData.h"
#include "engine/files/ResFile.h"
#include "game/main/WindowIcon.h"
#include "lib/om_apifunctions.h"

int gameMain();

namespace {

// How the game introduces itself to the storefront library.
constexpr int32_t kApplicationId = 4101;
constexpr const char* kApplicationName = "Pelmo Glorpers";
constexpr int32_t kDefaultChannelId = 1;
constexpr float kApplicationPrice = 9.99f;
constexpr uint16_t kDebugBuild = 0;
// The player's folders (~/.config/pelmo, ~/.local/share/pelmo, ~/.cache/pelmo): the name every
// release has used, so a player's settings, progress and library updates stay where they are.
constexpr const char* kPlayerFolderName = "pelmo";

// What the loading screen and the first screens cannot do without: a data set that lacks one of
// them (an add-on pack or a folder of a few loose files beside a missing main pack) is not the game.
const std::vector<std::string> kNeededAtStart = {
    "/game.cfg", "/sprites/cursor.spr", "/sprites/background.spr", "/anims/fadein.anm", "/sprites/splash_title.spr",
};

bool g_dataDamaged = false;

// Damaged data would be played as streaked pictures or an empty board: the run ends at the first
// damaged entry with the same box a missing pack gets. The loader that asked answers an empty
// object, as for a missing file, so the run ends the way a stop signal ends it: loading gives way,
// the loop closes the window, and the game saves the player's progress and settings on its way out.
void endOnDamagedData(const char* packFile, const char* why) {
    if (g_dataDamaged) return;
    g_dataDamaged = true;
    reportDamagedDataPack(packFile, why);
    std::raise(SIGTERM);
}

// Ends the process once everything the player keeps is written (progress and scores at the run's
// end, the settings first thing in the engine's shutdown) and the library is let go. What is left
// is teardown the system does at once by itself when the process ends: the audio output and the
// window backend closed (the platform's stop, up to a fifth of a second on a loaded machine), the
// static engine's and every library's destructors run piece by piece. Together they took a loaded
// machine past the half second in which a stop signal or the window's close must end the game.
[[noreturn]] void endProcess(int status) {
    std::fflush(nullptr);
#ifdef PELMO_LEAK_CHECKED
    // The check the runtime's exit would make: memory lost before the end is still found, while
    // what the statics hold (never freed now) is reachable and no leak.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

}  // namespace

// Read by the leak checker alone, so it is defined in every build (a plain one never asks). Its
// dynamic-TLS interception (GCC 12 and 13, LLVM before 17) can take a thread-local block of the
// loaded storefront library for an old glibc layout and crash at exit; without it leaks are still
// found. The test suite's own processes set the same.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}

int main() {
    // The desktop entry's window class (the build's application id), so a desktop puts the window
    // under the entry that started it; and the name of the game's own player folders.
    Engine::setProgramIdentity(kApplicationName, PELMO_APP_ID, kPlayerFolderName, kWindowIcon, kWindowIconSide);
    if (!Engine::startPlatform()) {
        std::fprintf(stderr, "Pelmo: no video backend could start\n");
        return 255;
    }
    // Without its data the game would open a black window that never ends.
    PackSet::setDamageHandler(&endOnDamagedData);
    // Entries that passed their check at an earlier start are not checked again while their pack
    // is unchanged.
    PackSet::setCheckRecord(checked::recordPath());
    if (!checkGameData(Engine::kShortName, kNeededAtStart)) {
        Engine::stopPlatform();
        return 255;
    }
    Engine::startupPhase('D');
    static Engine engine;
    setEngine(&engine);
    // Every way out ends the process at once after the engine's shutdown (endProcess).
    engine.leaveTeardownToProcessEnd();
    // A stop signal during start-up is answered between its steps: none is begun after it but the
    // engine's own start and end, which read the player's settings and write them back as they
    // were, so the run ends in order as any stopped run does.
    const bool libraryStarted = !Engine::stopSignalled();
    // The game runs whether or not the storefront library could be bound, but says why not.
    if (libraryStarted &&
        OM_Initialize(kApplicationId, kApplicationName, kDefaultChannelId, kApplicationPrice, kDebugBuild) != 0) {
        const char* why = ombinding::lastError();
        const char* detail = ombinding::loadFailureDetail();
        reportProblem("Pelmo: running without the storefront library: %s%s%s%s", why ? why : "it refused to start",
                      *detail ? " (" : "", detail, *detail ? ")" : "");
    }
    Engine::startupPhase('L');
    engine.startup();
    Engine::startupPhase('E');
    if (!engine.getWindowHandle()) {
        reportProblem("Pelmo: the game window (%d x %d) could not be made; the game cannot run.",
                      engine.getDisplayWidth(), engine.getDisplayHeight());
        engine.shutdown();
        if (libraryStarted) OM_ShutDown();
        Engine::stopPlatform();
        return 1;
    }
    if (!Engine::stopSignalled()) gameMain();
    // The way out's stages, for a watcher timing a close or a stop signal.
    Engine::exitStage("game-over");
    engine.shutdown();
    Engine::exitStage("engine-down");
    if (libraryStarted) OM_ShutDown();
    Engine::exitStage("library-down");
    // A finished run is a success to the shell that started it; one ended by damaged data is not.
    endProcess(g_dataDamaged ? 255 : 0);
}
