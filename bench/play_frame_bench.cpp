// One whole play-screen frame at 1024 x 768 on the real engine, headless, with the game's own data:
// the rules step, the board's animation (creatures, foods, tiles, bonus, meters, two emitters
// running) and the drawing of the frame, as the run loop does each pass.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameShared.h"
#include "game/board/BoardProjection.h"
#include "game/level/Progress.h"
#include "game/play/GameScreen.h"
#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

namespace fs = std::filesystem;

// The play screen, stopping the loop after a set number of drawn frames. The loop clears its
// step accumulator when it starts, so each run covers enough frames for the fixed steps to run.
constexpr int kFramesPerRun = 25;

class FramesPlay final : public GameScreen {
public:
    using GameScreen::GameScreen;
    void onFrameDrawn() override {
        if (++drawn_ < kFramesPerRun) {
            if (between_) between_();
            return;
        }
        drawn_ = 0;
        Engine* engine = getEngine();
        engine->stop();
        engine->setListener(this);
    }
    void setBetweenFrames(void (*between)()) { between_ = between; }

private:
    int drawn_ = 0;
    void (*between_)() = nullptr;
};

struct Stage {
    platform::ManualClock clock;
    SeededRandom random{77};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameShared> shared;
    std::unique_ptr<FramesPlay> play;
    std::string folder;
    bool ready = false;

    Stage() {
        const fs::path pack = fs::path(PELMO_BINARY_DIR) / "dist" / "Pelmo0.apk";
        char scratch[] = "/tmp/pelmo_play_bench_XXXXXX";
        if (!fs::exists(pack) || !mkdtemp(scratch) || chdir(scratch) != 0) return;
        folder = scratch;
        std::error_code ec;
        fs::create_symlink(pack, "Pelmo0.apk", ec);
        if (std::FILE* f = std::fopen("user.cfg", "w")) {
            std::fputs("displayWidth=1024\ndisplayHeight=768\nquality=2\n", f);
            std::fclose(f);
        }
        platform::startBackend("headless");
        platform::setClockSource(&clock);
        engine = std::make_unique<Engine>();
        setEngine(engine.get());
        engine->startup();
        Engine& e = *engine;
        shared = std::make_unique<GameShared>(e);
        Sprite* background = e.loadSprite(FixedString("background"));
        e.shapeForceDraw(background, true);
        e.shapeSetBlendFunc(background, 11);
        shared->setBackground(background);
        shared->setFades(e.loadAnim(FixedString("fadein")), e.loadAnim(FixedString("fadeout")));
        setDefaultSettings(e);
        play = std::make_unique<FramesPlay>(e, *shared, &random);
        shared->setScreens(play.get(), nullptr, nullptr, nullptr, nullptr);
        play->load();
        e.hideLoadWindow();
        e.showWindow();
        e.resetTime();
        // A map with walls and several food kinds; every tip counts as seen so none covers the board.
        for (int i = 0; i < TipPanel::kTipCount; ++i) {
            FixedString key;
            key.format("messageUsed%d", i);
            e.setVarBool(key, true);
        }
        play->getTipPanel().load();
        e.setVarInt(FixedString("level"), 8);
        e.setVarInt(FixedString("gameMode"), 0);
        play->activate();
        play->chooseLevel();
        // Past the fade-in, then a bonus on the board and the player sent across it.
        for (int i = 0; i < 4; ++i) e.run();
        BonusItem* bonus = play->getBonus(3);
        Cell free;
        if (bonus && play->getBoard().randomFreeCell(free)) {
            bonus->setCell(free);
            bonus->show();
        }
        // Two emitters run the whole time: the star emitter and the chomper's dust.
        e.emitterSetActive(play->getStarEmitter(), true);
        e.emitterSetActive(play->getChomper()->getDustEmitter(), true);
        ready = e.getListener() == play.get() && !play->isPaused();
    }

    // Keeps the scene steady: the level neither ends by time nor by the goal, and the player
    // walks, a new far target whenever it stands.
    void keepWalking() {
        play->getLevel().setTimeLeft(60.0f);
        play->getLevel().setLevelScore(0);
        // Foods the chomper ate come back, so the board keeps the level's count.
        int shown = 0;
        for (const FoodItem* food : play->getBoard().getFoodItems()) shown += food->isVisible() ? 1 : 0;
        for (; shown < play->getLevel().getFoodCount(); ++shown) play->getBoard().spawnFood();
        Glorper* player = play->getPlayer();
        if (player->isWalking() || player->isRoutePending() || player->isWarping()) return;
        const Cell at = player->getCell();
        const Cell far{8 - at.x, 8 - at.y};
        const ScreenPoint p = cellScreenPoint(far);
        play->onLeftButtonDown(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // PELMO_PLAY_FRAME names a file that gets the last frame drawn, as a PPM picture, for a look.
    void keepLastFrame() {
        const char* path = std::getenv("PELMO_PLAY_FRAME");
        platform::HeadlessBackend* backend = platform::headlessBackend();
        if (!path || !backend || backend->lastFrame.empty()) return;
        std::FILE* f = std::fopen(path, "wb");
        if (!f) return;
        std::fprintf(f, "P6\n%d %d\n255\n", backend->lastWidth, backend->lastHeight);
        for (uint32_t px : backend->lastFrame) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(px >> 16), static_cast<unsigned char>(px >> 8),
                                          static_cast<unsigned char>(px)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

    ~Stage() {
        if (!engine) return;
        keepLastFrame();
        engine->setListener(nullptr);
        play.reset();
        engine->shutdown();
        engine.reset();
        setEngine(nullptr);
        platform::setClockSource(nullptr);
        platform::stopBackend();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_PlayScreenFrame1024x768(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("the game's pack is missing or the level did not start");
        return;
    }
    Engine& e = *s.engine;
    s.play->setBetweenFrames([] { stage().keepWalking(); });
    int64_t frames = 0;
    for (auto _ : state) {
        e.run();
        frames += kFramesPerRun;
    }
    // Seconds per frame (the iteration time covers kFramesPerRun frames).
    state.counters["frame"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["width"] = e.getDisplayWidth();
    state.counters["height"] = e.getDisplayHeight();
    int foods = 0;
    for (const FoodItem* food : s.play->getBoard().getFoodItems()) foods += food->isVisible() ? 1 : 0;
    state.counters["foods"] = foods;
    state.counters["tiles"] = static_cast<double>(s.play->getTiles().size());
}
BENCHMARK(BM_PlayScreenFrame1024x768)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
