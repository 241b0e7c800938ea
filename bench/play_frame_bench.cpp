// One whole play-screen frame at 1024 x 768 on the real engine, headless, with the game's own data:
// the rules step, the board's animation (creatures, foods, tiles, a bonus, meters, two emitters
// running) and the drawing of the frame, as the run loop does each pass; then the same frame with
// the feeding frenzy running, and with the level-complete finale's first three seconds (the food
// spiral and its trail particles at quality 2). Every run plays the same frames: each benchmark
// starts its own game from the same seed on the hand-driven clock and draws a fixed number of
// frames, so no scene depends on how fast an earlier benchmark ran or on which ones were chosen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/emitter/Emitter.h"
#include "game/board/BoardProjection.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/game/play/PlayRig.h"

namespace {

namespace fs = std::filesystem;

// The loop clears its step accumulator each time it starts, so each run covers enough frames for
// the fixed steps to run as they do in play.
constexpr int kFramesPerRun = 25;
// Runs of kFramesPerRun frames each benchmark times: a fixed count, so the frames are the same.
constexpr int kRuns = 60;

struct Stage {
    std::unique_ptr<playtest::PlayRig> rig;
    std::string folder;
    bool ready = false;

    // `settings` is the player's user.cfg: by default a hand-made level 8 at 1024 x 768.
    explicit Stage(const char* settings = "displayWidth=1024\ndisplayHeight=768\nquality=2\nlevel=8\ngameMode=0\n") {
        char scratch[] = "/tmp/pelmo_play_bench_XXXXXX";
        if (!mkdtemp(scratch) || chdir(scratch) != 0) return;
        folder = scratch;
        if (!playtest::linkGamePack()) return;
        if (std::FILE* f = std::fopen("user.cfg", "w")) {
            std::fputs(settings, f);
            std::fclose(f);
        }
        // Every tip counts as seen, so none covers the board.
        rig = std::make_unique<playtest::PlayRig>(77, true);
        Engine& e = rig->engine();
        GameScreen& play = rig->play();
        play.activate();
        play.chooseLevel();
        rig->runUntil([] { return false; }, 4 * kFramesPerRun);
        // A bonus on the board; two emitters run the whole time: the star emitter and the chomper's dust.
        BonusItem* bonus = play.getBonus(3);
        Cell free;
        if (bonus && play.getBoard().randomFreeCell(free)) {
            bonus->setCell(free);
            bonus->show();
        }
        e.emitterSetActive(play.getStarEmitter(), true);
        e.emitterSetActive(play.getChomper()->getDustEmitter(), true);
        ready = e.getListener() == &play && !play.isPaused() && e.getDisplayWidth() == 1024;
    }

    // Keeps the scene steady: the level neither ends by time nor by the goal, eaten foods come back,
    // and the player walks, to a far cell whenever it stands.
    void keepPlaying() {
        GameScreen& play = rig->play();
        play.getLevel().setTimeLeft(60.0f);
        play.getLevel().setLevelScore(0);
        int shown = 0;
        for (const FoodItem* food : play.getBoard().getFoodItems()) shown += food->isVisible() ? 1 : 0;
        for (; shown < play.getLevel().getFoodCount(); ++shown) play.getBoard().spawnFood();
        Glorper* player = play.getPlayer();
        if (player->isWalking() || player->isRoutePending() || player->isWarping()) return;
        const Cell at = player->getCell();
        const ScreenPoint p = cellScreenPoint({8 - at.x, 8 - at.y});
        play.onLeftButtonDown(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // A new feeding frenzy as soon as one ends, so every frame draws its swarm and trails.
    void keepFrenzy() {
        GameScreen& play = rig->play();
        EffectsManager& effects = play.getEffects();
        if (!effects.isRunning()) effects.startFeedingFrenzy(play.getPlayer());
    }

    // The finale from its start again once its food has gone (3 s): leap-less, on a full board.
    void keepFinale() {
        GameScreen& play = rig->play();
        EffectsManager& effects = play.getEffects();
        if (effects.getEffect() == kEffectLevelComplete && effects.getTimeLeft() > 5.0f) return;
        effects.reset();
        play.getPlayer()->show();
        int shown = 0;
        for (const FoodItem* food : play.getBoard().getFoodItems()) shown += food->isVisible() ? 1 : 0;
        for (; shown < play.getLevel().getFoodCount(); ++shown) play.getBoard().spawnFood();
        effects.startLevelComplete();
    }

    ~Stage() {
        // PELMO_PLAY_FRAME names a file that gets the last frame drawn (a PPM picture) for a look.
        if (const char* path = std::getenv("PELMO_PLAY_FRAME")) playtest::saveLastFrame(path);
        rig.reset();
        std::error_code ec;
        if (!folder.empty()) {
            if (chdir("/") != 0) std::perror("chdir");
            fs::remove_all(folder, ec);
        }
    }
};

// Runs frames with `between` after each; counters give the time per frame.
template <class Between>
void runFrames(benchmark::State& state, Between between) {
    // A fresh game for each benchmark: the same scene whatever ran before.
    Stage s;
    // The scene of the case settles before timing starts (a frenzy or a finale under way).
    if (s.ready) s.rig->runUntil([] { return false; }, 4 * kFramesPerRun, [&] { between(s); });
    if (!s.ready) {
        state.SkipWithError("the game's pack is missing or the level did not start at 1024 x 768");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        s.rig->runUntil([] { return false; }, kFramesPerRun, [&] { between(s); });
        frames += kFramesPerRun;
    }
    Engine& e = s.rig->engine();
    // Seconds per frame: each iteration covers kFramesPerRun frames.
    state.counters["frame"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["width"] = e.getDisplayWidth();
    state.counters["height"] = e.getDisplayHeight();
    int foods = 0;
    for (const FoodItem* food : s.rig->play().getBoard().getFoodItems()) foods += food->isVisible() ? 1 : 0;
    state.counters["foods"] = foods;
    state.counters["tiles"] = static_cast<double>(s.rig->play().getTiles().size());
    // A fingerprint of the last frame drawn: the same number in every run shows the same scene.
    uint32_t hash = 2166136261u;
    if (platform::HeadlessBackend* backend = platform::headlessBackend())
        for (uint32_t p : backend->lastFrame) hash = (hash ^ p) * 16777619u;
    state.counters["last_frame_hash"] = static_cast<double>(hash % 1000000);
}

void BM_PlayScreenFrame1024x768(benchmark::State& state) {
    runFrames(state, [](Stage& s) { s.keepPlaying(); });
}
BENCHMARK(BM_PlayScreenFrame1024x768)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_FeedingFrenzyFrame1024x768(benchmark::State& state) {
    runFrames(state, [](Stage& s) { s.keepFrenzy(); });
}
BENCHMARK(BM_FeedingFrenzyFrame1024x768)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_LevelCompleteFrame1024x768(benchmark::State& state) {
    runFrames(state, [](Stage& s) { s.keepFinale(); });
}
BENCHMARK(BM_LevelCompleteFrame1024x768)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// Setting up one random-mode level, as a retry does: the random record, the walls and their tile
// pictures, the foods and the path costs. Far levels scale their counts up to what the board takes,
// so every level should set up in about the same time.
void BM_RandomLevelSetUp(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    char settings[160];
    std::snprintf(settings, sizeof settings,
                  "displayWidth=1024\ndisplayHeight=768\nquality=2\nlevel=%d\ngameMode=1\n", level);
    Stage s(settings);
    if (!s.ready) {
        state.SkipWithError("the game's pack is missing or the level did not start at 1024 x 768");
        return;
    }
    GameScreen& play = s.rig->play();
    for (auto _ : state) {
        play.getLevel().setChallengeCount(0);
        play.retryLevel();
    }
    state.counters["walls"] = play.getLevel().getWallCount();
    state.counters["foods"] = play.getLevel().getFoodCount();
}
BENCHMARK(BM_RandomLevelSetUp)->Arg(1)->Arg(100)->Arg(3000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
