// The real engine, headless, on the game's own data: the play screen with the title, menu,
// scoreboard and high-score screens around it, a hand-driven clock, and a run loop that stops when a test's
// condition holds.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/app/GameShared.h"
#include "game/board/RandomSource.h"
#include "game/play/GameScreen.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/ScoreboardScreen.h"
#include "game/screens/SplashScreen.h"
#include "platform/Clock.h"

namespace playtest {

// True when the run folder the build made holds the game's pack (the rig links it in).
bool linkGamePack();

class PlayRig;

// The play screen's generator: a seeded one that counts its draws, so a game started again on the
// same rig draws what a game on a fresh rig of that seed draws.
class CountedRandom final : public RandomSource {
public:
    explicit CountedRandom(uint32_t seed) : inner_(seed) {}
    int next() override {
        ++draws_;
        return inner_.next();
    }
    int draws() const { return draws_; }
    // The sequence of `seed` from its start, its first `skip` draws taken.
    void restart(uint32_t seed, int skip);

private:
    SeededRandom inner_;
    int draws_ = 0;
};

// Each screen reports the end of a drawn frame to the rig, which decides whether the run stops.
class RigPlay final : public GameScreen {
public:
    RigPlay(Engine& engine, GameShared& shared, RandomSource* random, PlayRig& rig)
        : GameScreen(engine, shared, random), rig_(rig) {}
    void onFrameDrawn() override;
    // A song ends on the audio device's real clock, not the rig's, and the next song is drawn
    // from the play screen's generator: a run that must replay draw for draw ignores song ends.
    void onMusicFinished(Music* music) override {
        if (!songEndsIgnored_) GameScreen::onMusicFinished(music);
    }
    void ignoreSongEnds() { songEndsIgnored_ = true; }

private:
    PlayRig& rig_;
    bool songEndsIgnored_ = false;
};

class RigMenu final : public MenuScreen {
public:
    RigMenu(Engine& engine, GameShared& shared, PlayRig& rig) : MenuScreen(engine, shared), rig_(rig) {}
    void onFrame() override;
    void onFrameDrawn() override;

private:
    PlayRig& rig_;
};

// The title, shown only when a test shows it.
class RigSplash final : public SplashScreen {
public:
    RigSplash(Engine& engine, GameShared& shared, PlayRig& rig) : SplashScreen(engine, shared), rig_(rig) {}
    void onFrame() override;
    void onFrameDrawn() override;

private:
    PlayRig& rig_;
};

class RigScoreboard final : public ScoreboardScreen {
public:
    RigScoreboard(Engine& engine, GameShared& shared, PlayRig& rig) : ScoreboardScreen(engine, shared), rig_(rig) {}
    void onFrameDrawn() override;

private:
    PlayRig& rig_;
};

class RigHighScores final : public HighScoreScreen {
public:
    RigHighScores(Engine& engine, GameShared& shared, PlayRig& rig) : HighScoreScreen(engine, shared), rig_(rig) {}
    void onFrameDrawn() override;

private:
    PlayRig& rig_;
};

class PlayRig {
public:
    // seed: the play screen's own generator (the engine's stays as the engine seeds it).
    // tipsSeen: every tip counts as shown before, so none pauses play. backend: the platform
    // backend to start ("headless", or "sdl" for a real window).
    explicit PlayRig(uint32_t seed = 1234, bool tipsSeen = false, const char* backend = "headless");
    ~PlayRig();

    Engine& engine() { return *engine_; }
    GameShared& shared() { return *shared_; }
    RigPlay& play() { return *play_; }
    RigMenu& menu() { return *menu_; }
    RigScoreboard& scoreboard() { return *scoreboard_; }
    RigHighScores& highScores() { return *highScores_; }
    RigSplash& splash() { return *splash_; }
    platform::ManualClock& clock() { return clock_; }

    // Runs the engine's loop until `done` holds after a drawn frame, or maxFrames frames passed.
    // Returns whether `done` held. Between frames `each` runs (the scripted player).
    bool runUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each = {});
    // The menu as the player finds it, then the menu's start of a game of this kind, played
    // through its fade-out.
    void startFromMenu(MenuScreen::StartKind kind);
    // Another game on this rig, as on a fresh rig of `seed` (a fresh rig's loading of the game's
    // data takes most of a second of a sanitizer build): the play screen draws from the seed's
    // sequence as after loading, the engine's time starts from 0, and the tips are all unseen
    // again unless the rig was made with them seen. The game starts from the menu (startFromMenu) as on a fresh rig.
    void newGame(uint32_t seed);
    // Frames drawn so far.
    int frames() const { return frames_; }
    void frameDrawn();
    // Runs in each pass of the title and the menu after its update, before its frame is drawn
    // (input made then is handled in the next pass); null for none.
    void setBeforeDraw(std::function<void()> call) { beforeDraw_ = std::move(call); }
    void frameStarting() {
        if (beforeDraw_) beforeDraw_();
    }
    // Ends the engine (the settings are written to user.cfg) without destroying the rig's parts.
    void shutdown();

private:
    platform::ManualClock clock_;
    CountedRandom random_;
    int loadDraws_ = 0;
    bool tipsSeen_ = false;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<GameShared> shared_;
    std::unique_ptr<RigPlay> play_;
    std::unique_ptr<RigMenu> menu_;
    std::unique_ptr<RigScoreboard> scoreboard_;
    std::unique_ptr<RigHighScores> highScores_;
    std::unique_ptr<RigSplash> splash_;
    std::function<void()> beforeDraw_;
    std::function<bool()> done_;
    std::function<void()> each_;
    int frames_ = 0;
    int limit_ = 0;
    bool met_ = false;
    bool down_ = false;
};

// The files a rig's engine writes into the working folder ("user.cfg" with the settings and the
// tips shown, "log.txt"), removed when made and again when it goes: a test that holds one starts as
// a fresh installation and leaves nothing for the next test of the same process.
class ScratchFiles {
public:
    ScratchFiles() { removeAll(); }
    ~ScratchFiles() { removeAll(); }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;
    static void removeAll();
};

// Closes a tip or the tutorial talker with its done button; answers whether one was up.
bool dismissPanels(GameScreen& play);

// The scripted player: when its glorper stands idle, it clicks the goal bonus if it shows, else
// the nearest food it can reach. Answers whether it clicked.
bool clickTowardFood(GameScreen& play);

// A weaker scripted player, one who never plans a chain: when its glorper stands idle, it clicks
// the goal bonus if it shows, else the nearest food it can reach, wherever the chomper is. Answers
// whether it clicked.
bool clickNearestFood(GameScreen& play);

// Writes the headless backend's last frame as a binary PPM picture.
bool saveLastFrame(const std::string& path);

}  // namespace playtest
