// A play screen that starts no level, standing in until the play screen's own factory replaces it.
#include <new>

#include "engine/Engine.h"
#include "game/app/GameShared.h"
#include "game/app/GameStartup.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayScreen.h"

namespace {

// Almost every operation does nothing or answers a fixed value. Only activate and levelNumber
// reach outside the screen.
class IdlePlayScreen : public PlayScreen {
public:
    // Keeps references, so the engine and the shared state must outlive the screen.
    IdlePlayScreen(Engine& engine, GameShared& shared) : engine_(engine), shared_(shared) {}
    void load() override {}
    // With no level to play, the menu comes straight back.
    void activate() override {
        // menu() can be null because the menu screen is allocated with nothrow.
        if (shared_.menu()) shared_.menu()->show();
    }
    bool isLevelRunning() const override { return false; }
    void setLevelRunning(bool) override {}
    void startAfterTutorial() override {}
    void startTutorial() override {}
    void startRandomMode() override {}
    void chooseLevel() override {}
    void retryLevel() override {}
    void nextLevel() override {}
    // Reads the saved "level" variable, which createSavedDefaults sets to "1" unless the user's
    // file holds another value.
    int levelNumber() const override { return engine_.getVarInt(FixedString("level")); }
    void setLevelNumber(int) override {}
    bool isTutorialLevel() const override { return false; }
    bool isRandomLevel() const override { return false; }
    int totalScore() const override { return 0; }
    void clearUsedTips() override {}
    Sound* popSound() override { return nullptr; }
    // Nothing was played, so there is nothing to save.
    void saveProgress() override {}

private:
    Engine& engine_;
    GameShared& shared_;
};

}  // namespace

// nothrow allocation: on failure the pointer is empty, and runGame then skips every call to the
// play screen.
std::unique_ptr<PlayScreen> makePlayScreen(Engine& engine, GameShared& shared) {
    return std::unique_ptr<PlayScreen>(new (std::nothrow) IdlePlayScreen(engine, shared));
}
