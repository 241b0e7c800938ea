// The game in a real window on a virtual X server: the menu's "new game" button clicked through the
// window procedure, a level played by clicks on cells until it is won or its time runs out, and the
// scoreboard reached; a screenshot of each stage is kept. Run by play_check.sh under Xvfb.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/widgets/Button.h"
#include "game/board/BoardProjection.h"
#include "game/play/PlayRig.h"
#include "platform/Win32.h"

using playtest::PlayRig;

namespace {

// Frame budgets are generous: the window runs on the real clock, so conditions end the waits.
constexpr int kManyFrames = 1 << 20;

// A screenshot of the whole virtual screen (the window lands wherever the server puts it).
void shot(const char* name) {
    const std::string command = std::string("import -window root ") + name + ".png 2>>import.log";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "screenshot %s failed\n", name);
    std::printf("shot %s\n", name);
    std::fflush(stdout);
}

// A left click at a point of the window, through the engine's window procedure.
void clickAt(Engine& engine, int x, int y) {
    engine.postWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    engine.postWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    engine.postWindowMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void clickButton(Engine& engine, Button* button) {
    if (!button) return;
    Shape* shape = button;
    const int x = static_cast<int>(engine.shapeGetWorldX(shape)) + engine.windowGetWidth(button) / 2;
    const int y = static_cast<int>(engine.shapeGetWorldY(shape)) + engine.windowGetHeight(button) / 2;
    clickAt(engine, x, y);
}

}  // namespace

int main() {
    if (!playtest::linkGamePack()) {
        std::puts("SKIP: the build made no game pack");
        return 77;
    }
    PlayRig rig(99, false, "sdl");
    Engine& engine = rig.engine();
    GameScreen& play = rig.play();

    // The menu fades in for half a second; its buttons answer once it has.
    rig.menu().show();
    const double shown = engine.time();
    rig.runUntil([&] { return engine.time() - shown > 0.8; }, kManyFrames);
    shot("menu");
    // Input reaches the window procedure only while the loop runs: the click is made between frames.
    bool clicked = false;
    const double menuAt = engine.time();
    if (!rig.runUntil([&] { return (engine.getListener() == &play && engine.isInputEnabled()) || engine.time() - menuAt > 5.0; },
                      kManyFrames,
                      [&] {
                          if (!clicked) clickButton(engine, rig.menu().button("newgame"));
                          clicked = true;
                      }) ||
        engine.getListener() != &play) {
        std::puts("FAIL: the new game button did not start a level");
        return 1;
    }
    shot("level_start");

    // The player: close what covers the board with its button, otherwise click toward food.
    const double started = engine.time();
    bool midShot = false;
    auto turn = [&] {
        if (engine.getListener() != &play || !engine.isInputEnabled()) return;
        if (play.getTipPanel().isActive()) {
            clickButton(engine, play.getTipPanel().getDoneButton());
            return;
        }
        if (!midShot && engine.time() - started > 20.0) {
            midShot = true;
            shot("level_playing");
        }
        Glorper* player = play.getPlayer();
        if (play.isPaused() || player->isWalking() || player->isWarping() || player->isRoutePending()) return;
        Cell target;
        if (!play.getBoard().nearestFood(player->getCell(), target)) return;
        BonusItem* goal = play.getBonus(kGoalBonus);
        if (goal && goal->isVisible()) target = goal->getCell();
        const ScreenPoint p = cellScreenPoint(target);
        clickAt(engine, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const bool ended = rig.runUntil(
        [&] { return play.isLevelComplete() || !play.isLevelRunning() || engine.time() - started > 150.0; }, kManyFrames, turn);
    if (!ended || !(play.isLevelComplete() || !play.isLevelRunning())) {
        std::puts("FAIL: the level neither ended nor was won");
        return 1;
    }
    const bool won = play.isLevelComplete();
    std::printf("level %s: score %d of %d, time left %.1f\n", won ? "won" : "lost", play.getLevel().getLevelScore(),
                play.getLevel().getWinScore(), play.getLevel().getTimeLeft());
    if (won) {
        const double won_at = engine.time();
        rig.runUntil([&] { return engine.time() - won_at > 4.0; }, kManyFrames);
        shot("level_complete");
    }
    const double ended_at = engine.time();
    rig.runUntil([&] { return engine.getListener() == &rig.scoreboard() || engine.time() - ended_at > 20.0; }, kManyFrames,
                 [&] {
                     if (play.getTipPanel().isActive()) clickButton(engine, play.getTipPanel().getDoneButton());
                 });
    if (engine.getListener() != &rig.scoreboard()) {
        std::puts("FAIL: the scoreboard did not follow the level's end");
        return 1;
    }
    const double board_at = engine.time();
    rig.runUntil([&] { return engine.time() - board_at > 1.0; }, kManyFrames);
    shot("scoreboard");
    std::printf("PASS: menu -> level -> %s -> scoreboard (mode %d)\n", won ? "won" : "time up", rig.scoreboard().mode());
    return 0;
}
