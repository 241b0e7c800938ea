// Start-up of the headless game up to its first frame, on the game's own data and the storefront
// library of the run folder this build lays out, in the order the game's entry takes: each
// iteration starts the platform, binds the library, starts the engine, loads the shared pieces and
// builds every screen, then draws and presents the splash screen's first frame; the tear-down is
// not timed. Counters give the milliseconds of each phase. Run with and without the check of each
// pack entry against its CRC-32 as it is read, so one run shows what the check costs; reading every
// entry of the game's pack both ways shows the most it can cost, without the start-up's noise.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/PhaseTimer.h"
#include "engine/Engine.h"
#include "engine/files/ResFile.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameShared.h"
#include "game/app/GameStartup.h"
#include "game/level/Progress.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayScreen.h"
#include "game/screens/ScoreboardScreen.h"
#include "game/screens/SplashScreen.h"
#include "lib/om_apifunctions.h"
#include "platform/Backends.h"
#include "platform/Random.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPhases[] = {"platform", "library", "engine", "shared", "play", "menu", "splash", "scoreboard",
                                   "highscores", "first_frame"};
constexpr int kPhaseCount = static_cast<int>(sizeof kPhases / sizeof kPhases[0]);

// A scratch run folder holding links to the build's game pack and library folder, so the settings
// the engine writes at shutdown never land in the build's own run folder.
struct RunFolder {
    std::string path;
    bool ready = false;

    RunFolder() {
        const fs::path dist = fs::path(PELMO_BINARY_DIR) / "dist";
        char scratch[] = "/tmp/pelmo_startup_bench_XXXXXX";
        std::error_code ec;
        if (!fs::exists(dist / "Pelmo0.apk", ec) || !mkdtemp(scratch) || chdir(scratch) != 0) return;
        path = scratch;
        fs::create_symlink(dist / "Pelmo0.apk", "Pelmo0.apk", ec);
        if (!ec) fs::create_directory_symlink(dist / "Ombrisk", "Ombrisk", ec);
        ready = !ec;
        ombinding::setExecutableFolderForTesting(path);
    }
    ~RunFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// One per process: both benchmarks work in it.
RunFolder& runFolder() {
    static RunFolder folder;
    return folder;
}

using PhaseTimer = ::PhaseTimer<kPhaseCount>;

// One start-up as the game's entry and runGame do it, up to the first frame presented; then the
// game's shut-down, outside the timed part.
bool startOnce(PhaseTimer& timer, Clock::time_point& firstFrame, uint64_t& checkedBytes) {
    timer.next(0);
    platform::seedRandom(1);
    if (!platform::startBackend("headless")) return false;
    timer.next(1);
    const bool bound = OM_Initialize(4101, "Pelmo Glorpers", 1, 9.99f, 0) == 0;
    timer.next(2);
    auto engine = std::make_unique<Engine>();
    setEngine(engine.get());
    engine->startup();
    Engine& e = *engine;
    timer.next(3);
    GameShared shared(e);
    e.showLoadWindow();
    e.setLoadText(FixedString("Loading game..."));
    e.loadCursor(FixedString("cursor"));
    Sprite* background = e.loadSprite(FixedString("background"));
    e.shapeForceDraw(background, true);
    e.shapeSetBlendFunc(background, 11);
    shared.setBackground(background);
    shared.setFades(e.loadAnim(FixedString("fadein")), e.loadAnim(FixedString("fadeout")));
    setDefaultSettings(e);
    timer.next(4);
    std::unique_ptr<PlayScreen> play = makePlayScreen(e, shared);
    std::unique_ptr<MenuScreen> menu(new (std::nothrow) MenuScreen(e, shared));
    std::unique_ptr<SplashScreen> splash(new (std::nothrow) SplashScreen(e, shared));
    std::unique_ptr<ScoreboardScreen> scoreboard(new (std::nothrow) ScoreboardScreen(e, shared));
    std::unique_ptr<HighScoreScreen> highScores(new (std::nothrow) HighScoreScreen(e, shared));
    shared.setScreens(play.get(), menu.get(), splash.get(), scoreboard.get(), highScores.get());
    play->load();
    timer.next(5);
    menu->build();
    timer.next(6);
    splash->build();
    timer.next(7);
    scoreboard->build();
    timer.next(8);
    highScores->build();
    timer.next(9);
    splash->show();
    e.hideLoadWindow();
    e.clearScreen(0.0f, 0.0f, 0.0f);
    e.showWindow();
    e.resetTime();
    e.update();
    e.concatenate();
    e.render();
    timer.next(-1);
    firstFrame = Clock::now();
    checkedBytes += PackSet::current().crcCheckedBytes();

    e.setListener(nullptr);
    highScores.reset();
    scoreboard.reset();
    splash.reset();
    menu.reset();
    play.reset();
    e.shutdown();
    engine.reset();
    setEngine(nullptr);
    OM_ShutDown();
    platform::stopBackend();
    return bound;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    const RunFolder& folder = runFolder();
    if (!folder.ready) {
        state.SkipWithError("the run folder (dist/Pelmo0.apk, dist/Ombrisk) of this build is missing");
        return;
    }
    setenv("PELMO_AUDIO", "headless", 1);
    PackSet::setEntryChecks(state.range(0) != 0);
    PhaseTimer timer;
    int64_t runs = 0;
    uint64_t checkedBytes = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Clock::time_point firstFrame = start;
        if (!startOnce(timer, firstFrame, checkedBytes)) {
            state.SkipWithError("the storefront library did not bind");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(firstFrame - start).count());
        ++runs;
    }
    PackSet::setEntryChecks(true);
    for (int i = 0; i < kPhaseCount; ++i) state.counters[std::string(kPhases[i]) + "_ms"] = timer.total(i) / runs;
    // Checked before the first frame, with no record of earlier starts: the most a start checks.
    state.counters["crc_checked_kb"] = static_cast<double>(checkedBytes) / 1024.0 / static_cast<double>(runs);
}
// Every entry of the game's pack opened and read through the lookup, as loaders read them.
void BM_ReadEveryGameEntry(benchmark::State& state) {
    const RunFolder& folder = runFolder();
    std::vector<pack::Entry> entries;
    std::string why;
    std::FILE* f = folder.ready ? std::fopen("Pelmo0.apk", "rb") : nullptr;
    const bool listed = f && std::fseek(f, 0, SEEK_END) == 0 &&
                        pack::readDirectory(f, static_cast<uint64_t>(std::ftell(f)), entries, why);
    if (f) std::fclose(f);
    if (!listed) {
        state.SkipWithError("the run folder's Pelmo0.apk of this build is missing or unreadable");
        return;
    }
    PackSet::setEntryChecks(state.range(0) != 0);
    PackSet packs;
    packs.mount("Pelmo");
    std::vector<char> buffer(65536);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const pack::Entry& e : entries) {
            ResFile* file = packs.open(e.name.c_str() + std::strlen("Pelmo"), "rb");
            if (!file) {
                state.SkipWithError("an entry did not open");
                break;
            }
            while (const size_t got = file->read(buffer.data(), 1, buffer.size())) bytes += static_cast<int64_t>(got);
            file->close();
        }
    }
    PackSet::setEntryChecks(true);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadEveryGameEntry)->ArgName("entry_crc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StartupToFirstFrame)
    ->ArgName("entry_crc")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace
BENCHMARK_MAIN();
