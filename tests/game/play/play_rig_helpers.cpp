// The headless play rig: engine start-up on the game's pack, the screens, the stoppable loop and
// the scripted player.
#include "game/play/PlayRig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/level/Progress.h"
#include "platform/Backends.h"
#include "platform/headless/HeadlessBackend.h"

namespace playtest {

namespace fs = std::filesystem;

// Returns false when the build left no pack under its dist directory, and true when a file of the
// pack's name already stands in the working directory. Otherwise it links the built pack into the
// working directory and reports whether the link was made. A failed existence check counts as "not
// there".
bool linkGamePack() {
    const fs::path pack = fs::path(PELMO_BINARY_DIR) / "dist" / "Pelmo0.apk";
    std::error_code ec;
    if (!fs::exists(pack, ec)) return false;
    if (fs::exists("Pelmo0.apk", ec)) return true;
    fs::create_symlink(pack, "Pelmo0.apk", ec);
    return !ec;
}

// Every rig screen forwards its drawn frame to the rig, so runUntil's stop test runs after each
// frame whichever screen is current. The menu and the splash also report the frame's start.
void RigPlay::onFrameDrawn() { rig_.frameDrawn(); }
void RigMenu::onFrame() { rig_.frameStarting(); }
void RigMenu::onFrameDrawn() { rig_.frameDrawn(); }
void RigSplash::onFrame() { rig_.frameStarting(); }
void RigSplash::onFrameDrawn() { rig_.frameDrawn(); }
void RigScoreboard::onFrameDrawn() { rig_.frameDrawn(); }
void RigHighScores::onFrameDrawn() { rig_.frameDrawn(); }

// Rebuilds the generator from the seed, then draws until `skip` draws are counted. With `skip` set
// to the draws spent while loading, a new game's stream continues from the same point as a freshly
// built rig's.
void CountedRandom::restart(uint32_t seed, int skip) {
    inner_ = SeededRandom(seed);
    draws_ = 0;
    while (draws_ < skip) next();
}

PlayRig::PlayRig(uint32_t seed, bool tipsSeen, const char* backend) : random_(seed), tipsSeen_(tipsSeen) {
    // The backend is up before the engine exists. The engine is made the global one before its
    // startup.
    platform::startBackend(backend);
    // Headless frames are paced on the hand-driven clock; a real window keeps the real one.
    if (std::string(backend) == "headless") platform::setClockSource(&clock_);
    engine_ = std::make_unique<Engine>();
    setEngine(engine_.get());
    engine_->startup();
    Engine& e = *engine_;
    shared_ = std::make_unique<GameShared>(e);
    e.loadCursor(FixedString("cursor"));
    Sprite* background = e.loadSprite(FixedString("background"));
    e.shapeForceDraw(background, true);
    e.shapeSetBlendFunc(background, 11);
    shared_->setBackground(background);
    shared_->setFades(e.loadAnim(FixedString("fadein")), e.loadAnim(FixedString("fadeout")));
    setDefaultSettings(e);
    // The loop runs only when tipsSeen is set. It then marks every tip index as used, so no tip
    // panel opens during the rig's games.
    for (int i = 0; tipsSeen && i < TipPanel::kTipCount; ++i) {
        FixedString key;
        key.format("messageUsed%d", i);
        e.createVar(key, FixedString("1"), true);
    }
    play_ = std::make_unique<RigPlay>(e, *shared_, &random_, *this);
    menu_ = std::make_unique<RigMenu>(e, *shared_, *this);
    scoreboard_ = std::make_unique<RigScoreboard>(e, *shared_, *this);
    highScores_ = std::make_unique<RigHighScores>(e, *shared_, *this);
    splash_ = std::make_unique<RigSplash>(e, *shared_, *this);
    // The screens are registered with the shared state before any of them is built.
    shared_->setScreens(play_.get(), menu_.get(), splash_.get(), scoreboard_.get(), highScores_.get());
    // Built first: the screens built after it leave the scene roots as they were without it.
    splash_->build();
    play_->load();
    menu_->build();
    scoreboard_->build();
    highScores_->build();
    e.hideLoadWindow();
    e.showWindow();
    e.resetTime();
    // Draws spent by loading are counted only after every screen is built. newGame replays exactly
    // that many.
    loadDraws_ = random_.draws();
}

void PlayRig::newGame(uint32_t seed) {
    // Nothing of the last game is left to come (the scoreboard's fireworks, an effect's steps), and
    // the engine's time starts again from 0, as on a fresh rig: its steps and its messages fall due
    // on the same frames.
    engine_->clearScheduled();
    engine_->resetTime();
    // Same seed, same skipped draws: a later game sees the random stream a fresh rig would.
    random_.restart(seed, loadDraws_);
    // Without tipsSeen, tips marked used by the last game are freed again, as on a fresh rig.
    if (!tipsSeen_) play_->clearUsedTips();
}

void ScratchFiles::removeAll() {
    // Failures are ignored, so a missing file is no error.
    for (const char* name : {"user.cfg", "log.txt"}) std::remove(name);
}

// down_ makes a second call do nothing and tells the destructor the engine is already down. The
// listener is detached before the engine shuts down.
void PlayRig::shutdown() {
    if (down_) return;
    down_ = true;
    engine_->setListener(nullptr);
    engine_->shutdown();
}

// The engine loses its listener before the screens it points at are destroyed. The engine goes
// after the screens, the global engine pointer is cleared once it is gone, and the clock source is
// cleared before the backend stops.
PlayRig::~PlayRig() {
    if (!down_) engine_->setListener(nullptr);
    splash_.reset();
    highScores_.reset();
    scoreboard_.reset();
    menu_.reset();
    play_.reset();
    if (!down_) engine_->shutdown();
    engine_.reset();
    setEngine(nullptr);
    platform::setClockSource(nullptr);
    platform::stopBackend();
}

// Runs once per drawn frame. done_ is tested only after a frame is drawn, so every runUntil draws
// at least one frame. For example, maxFrames 200 with done_ never true stops after the 200th
// frame, when limit_ reaches 0. each_ runs only on frames that do not stop the loop.
void PlayRig::frameDrawn() {
    ++frames_;
    --limit_;
    if (done_ && done_()) met_ = true;
    if (met_ || limit_ <= 0) {
        // Stopping hands the loop's listener to nobody; the screen that was current takes it back.
        ScreenListener* current = engine_->getListener();
        engine_->stop();
        engine_->setListener(current);
        return;
    }
    if (each_) each_();
}

// Returns true only if done became true before maxFrames frames were drawn. The callbacks are
// dropped after the loop returns, so frames drawn later run none of them.
bool PlayRig::runUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each) {
    done_ = done;
    each_ = each;
    limit_ = maxFrames;
    met_ = false;
    engine_->run();
    done_ = nullptr;
    each_ = nullptr;
    return met_;
}

// Waits up to 200 frames for the menu to take input, presses the button named for the start kind,
// then waits up to 200 frames for the play screen to become the engine's listener.
void PlayRig::startFromMenu(MenuScreen::StartKind kind) {
    menu_->show();
    runUntil([&] { return engine_->isInputEnabled(); }, 200);
    const char* name = "newgame";
    switch (kind) {
        case MenuScreen::StartKind::NewGame: name = "newgame"; break;
        case MenuScreen::StartKind::Random: name = "random"; break;
        case MenuScreen::StartKind::Retry: name = "retry"; break;
        case MenuScreen::StartKind::Continue: name = "continue"; break;
        case MenuScreen::StartKind::Tutorial: name = "tutorial"; break;
    }
    menu_->onButtonUp(menu_->button(name));
    runUntil([&] { return engine_->getListener() == play_.get(); }, 200);
}

// Closes at most one panel per call, the tip before the talker. Passed as runUntil's per-frame
// step, it clears stacked panels one frame at a time.
bool dismissPanels(GameScreen& play) {
    if (play.getTipPanel().isActive()) {
        play.onButtonUp(play.getTipPanel().getDoneButton());
        return true;
    }
    if (play.getTalker().isShown()) {
        play.onButtonUp(play.getTalker().getDoneButton());
        return true;
    }
    return false;
}

namespace {
// How many edible foods lie on the board's last searched route, and whether it passes next to
// the chomper.
int foodsOnRoute(GameScreen& play, PathGrid& grid, bool& nearChomper) {
    int count = 0;
    nearChomper = false;
    const Cell chomper = play.getChomper()->getCell();
    // Index 0 is skipped. Distance 1 or less means the route cell is the chomper's own cell or one
    // orthogonally beside it.
    for (int i = 1; i < grid.getPathLength(); ++i) {
        const Cell c = grid.getPathCell(i).cell();
        if (std::abs(c.x - chomper.x) + std::abs(c.y - chomper.y) <= 1) nearChomper = true;
        for (const auto& food : play.getFood())
            if (food->isVisible() && food->getCell() == c) ++count;
    }
    return count;
}
}  // namespace

bool clickTowardFood(GameScreen& play) {
    Glorper* player = play.getPlayer();
    // Gives up while the player is paused, walking, warping or has a route pending, so it clicks
    // only when the player is idle.
    if (play.isPaused() || player->isWalking() || player->isWarping() || player->isRoutePending()) return false;
    Board& board = play.getBoard();
    PathGrid& grid = play.getPreview().getGrid();
    const Cell from = player->getCell();
    Cell target = from;
    BonusItem* goal = play.getBonus(kGoalBonus);
    if (goal && goal->isVisible()) {
        target = goal->getCell();
    } else {
        // Bites score by the square of their length: the route with the most foods for its
        // length, away from the chomper when there is one.
        float best = -1.0f;
        // Each candidate is scored from the route pathExists just searched. For example, 3 foods
        // on a 6-cell route give 9/6 = 1.5. A bonus reached in 2 cells with no food on the way
        // gives (0 + 4)/2 = 2 and wins. Any route passing the chomper keeps a tenth of its value.
        // Ties keep the earlier candidate.
        auto consider = [&](Cell cell, float extra) {
            if (cell == from || !board.pathExists(from, cell)) return;
            bool nearChomper = false;
            const int foods = foodsOnRoute(play, grid, nearChomper);
            float value = (static_cast<float>(foods * foods) + extra) / static_cast<float>(grid.getPathLength());
            if (nearChomper) value *= 0.1f;
            if (value > best) {
                best = value;
                target = cell;
            }
        };
        for (const auto& food : play.getFood())
            if (food->canBeEaten()) consider(food->getCell(), 0.0f);
        // Only the bonus slots below the goal's index are candidates. The goal was handled above.
        for (int i = 0; i < kGoalBonus; ++i)
            if (BonusItem* bonus = play.getBonus(i); bonus && bonus->isVisible()) consider(bonus->getCell(), 4.0f);
        // best is still -1 only when no candidate was reachable.
        if (best < 0.0f) return false;
    }
    const ScreenPoint p = cellScreenPoint(target);
    play.onLeftButtonDown(static_cast<int>(p.x), static_cast<int>(p.y));
    return true;
}

bool clickNearestFood(GameScreen& play) {
    Glorper* player = play.getPlayer();
    if (play.isPaused() || player->isWalking() || player->isWarping() || player->isRoutePending()) return false;
    const Cell from = player->getCell();
    Cell target = from;
    BonusItem* goal = play.getBonus(kGoalBonus);
    if (goal && goal->isVisible()) {
        target = goal->getCell();
    } else if (!play.getBoard().nearestFood(from, target)) {
        return false;
    }
    const ScreenPoint p = cellScreenPoint(target);
    play.onLeftButtonDown(static_cast<int>(p.x), static_cast<int>(p.y));
    return true;
}

// Writes the headless backend's last frame as a binary PPM with 255 levels. Returns false when no
// headless backend is running, no frame was kept, or the file fails to open or close.
bool saveLastFrame(const std::string& path) {
    platform::HeadlessBackend* backend = platform::headlessBackend();
    if (!backend || backend->lastFrame.empty()) return false;
    const int w = backend->lastWidth;
    const int h = backend->lastHeight;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t px = backend->lastFrame[static_cast<size_t>(y * w + x)];
            // Each pixel's three low bytes are written in the order bits 16–23, 8–15, 0–7. The top
            // byte is dropped.
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<unsigned char>((px >> 16) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>((px >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(px & 0xFF);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

}  // namespace playtest
