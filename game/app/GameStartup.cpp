// The game's life inside the engine: load the shared pieces, build the screens, run, save, tear down.
#include "game/app/GameStartup.h"

#include <functional>
#include <new>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "game/app/GameShared.h"
#include "game/level/Progress.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayScreen.h"
#include "game/screens/ScoreboardScreen.h"
#include "game/screens/SplashScreen.h"

int runGame(Engine& engine, std::unique_ptr<PlayScreen> play) {
    GameShared shared(engine);
    engine.showLoadWindow();
    engine.setLoadText(FixedString("Loading game..."));
    engine.setLoadProgress(0.0f);
    engine.loadCursor(FixedString("cursor"));
    Sprite* background = engine.loadSprite(FixedString("background"));
    engine.shapeForceDraw(background, true);
    engine.shapeSetBlendFunc(background, 11);
    shared.setBackground(background);
    engine.setLoadProgress(0.1f);
    shared.setFades(engine.loadAnim(FixedString("fadein")), engine.loadAnim(FixedString("fadeout")));
    engine.setLoadProgress(0.2f);
    setDefaultSettings(engine);
    Engine::startupPhase('S');

    if (!play) play = makePlayScreen(engine, shared);
    std::unique_ptr<MenuScreen> menu(new (std::nothrow) MenuScreen(engine, shared));
    std::unique_ptr<SplashScreen> splash(new (std::nothrow) SplashScreen(engine, shared));
    std::unique_ptr<ScoreboardScreen> scoreboard(new (std::nothrow) ScoreboardScreen(engine, shared));
    std::unique_ptr<HighScoreScreen> highScores(new (std::nothrow) HighScoreScreen(engine, shared));
    shared.setScreens(play.get(), menu.get(), splash.get(), scoreboard.get(), highScores.get());

    // A stop signal during loading ends the run before the rest is loaded (the engine no longer
    // reads data then, but building the screens still takes the processor for seconds). Nothing
    // was played, so the screens save nothing: the settings are written as they were read.
    // The title shows the splash screen and leads to the menu: those are built before the first
    // frame. The play screen, the scoreboard and the high scores are built after it, a step a
    // tick while the title shows, or all at once when one of them is first asked for.
    Shape* menuParent = nullptr;
    const struct {
        float progress;  // shown once the step is done
        char mark;       // the start-up phase it ends
        std::function<void()> run;
    } steps[] = {
        {0.6f, 'U', [&] {
             menuParent = engine.sceneGetRoot();
             if (menu) menu->build();
         }},
        {1.0f, 'W', [&] { if (splash) splash->build(); }},
    };
    bool playLoaded = false, highScoresBuilt = false;
    // Each later step runs with the scene root it would have had in the start-up order, and gives
    // back the one in force: the shown screen's root is the one that takes the clicks.
    auto keepingRoot = [&engine](Shape* root, const std::function<void()>& step) {
        Shape* shown = engine.sceneGetRoot();
        if (root) engine.sceneSetRoot(root);
        step();
        engine.sceneSetRoot(shown);
    };
    shared.setLaterSteps({
        [&] {
            keepingRoot(menuParent, [&] {
                if (play) play->load();
                // Built after the play screen, the menu stood in its scene, drawn after (over) a
                // level it pauses: it is put back there.
                if (menu && menu->root()) engine.shapeAddChild(engine.sceneGetRoot(), menu->root());
            });
            playLoaded = true;
            Engine::startupPhase('P');
        },
        [&] {
            keepingRoot(nullptr, [&] { if (scoreboard) scoreboard->build(); });
            Engine::startupPhase('B');
        },
        [&] {
            keepingRoot(nullptr, [&] { if (highScores) highScores->build(); });
            highScoresBuilt = true;
            Engine::startupPhase('H');
        },
    });
    engine.setLoadProgress(0.3f);
    bool loaded = !Engine::stopSignalled();
    for (const auto& step : steps) {
        if (!loaded) break;
        step.run();
        Engine::startupPhase(step.mark);
        loaded = !Engine::stopSignalled();
        if (loaded) engine.setLoadProgress(step.progress);
    }
    if (!loaded) {
        shared.setLaterSteps({});
        engine.hideLoadWindow();
        engine.setListener(nullptr);
        return 1;
    }

    if (splash) splash->show();
    engine.hideLoadWindow();
    engine.clearScreen(0.0f, 0.0f, 0.0f);
    engine.showWindow();
    engine.resetTime();
    engine.run();
    // What was not loaded by the loop's end is never used.
    shared.setLaterSteps({});

    // A screen never built holds nothing the player did: only the settings it read, which saving
    // it unbuilt would overwrite with its defaults.
    if (highScores && highScoresBuilt) highScores->save();
    if (play && playLoaded) play->saveProgress();
    // No screen may stay the listener once it is gone.
    engine.setListener(nullptr);
    highScores.reset();
    scoreboard.reset();
    splash.reset();
    menu.reset();
    play.reset();
    return 1;
}
