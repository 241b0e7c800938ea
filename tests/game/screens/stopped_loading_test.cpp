// A stop signal while the game loads its own shipped data: the load is cut short on purpose, and
// no file that the data holds is reported as missing.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Reports.h"
#include "game/app/GameShared.h"
#include "game/app/GameStartup.h"
#include "game/play/GameScreen.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayScreen.h"
#include "game/screens/ScoreboardScreen.h"
#include "game/screens/SplashScreen.h"
#include "platform/process/StopSignals.h"
#include "tests/game/effects/DataEngine.h"

namespace {

// Debug lines (every debug print and problem report passes the sink) written while it lives.
class SinkLines {
public:
    SinkLines() {
        lines().clear();
        reports::setDebugSink([](const char* line) { lines().push_back(line); });
    }
    ~SinkLines() { reports::setDebugSink(nullptr); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }
    // The lines that say a file could not be found or opened.
    static std::string misses() {
        std::string out;
        for (const std::string& l : lines())
            if (l.find("Unable to") != std::string::npos || l.find("no usable font") != std::string::npos) out += l;
        return out;
    }
};

// What each loading step of the game does, on the shared pieces the game loads first.
void loadEveryScreen(Engine& e) {
    GameShared shared(e);
    shared.setBackground(e.loadSprite(FixedString("background")));
    shared.setFades(e.loadAnim(FixedString("fadein")), e.loadAnim(FixedString("fadeout")));
    std::unique_ptr<PlayScreen> play = makePlayScreen(e, shared);
    MenuScreen menu(e, shared);
    SplashScreen splash(e, shared);
    ScoreboardScreen scoreboard(e, shared);
    HighScoreScreen highScores(e, shared);
    shared.setScreens(play.get(), &menu, &splash, &scoreboard, &highScores);
    play->load();
    menu.build();
    splash.build();
    scoreboard.build();
    highScores.build();
    e.setListener(nullptr);
}

// The shipped data holds every file the game asks for: a load that runs to its end misses none.
// (This is what makes any miss reported after a stop a false one.)
TEST(GameLoadingOnShippedData, AWholeLoadMissesNoFile) {
    DataEngine data;
    ASSERT_TRUE(data.ready()) << "the build's run folder with the game's data is missing";
    SinkLines sink;
    loadEveryScreen(data.engine());
    EXPECT_EQ(SinkLines::misses(), "");
}

// The signal before the game's own loading: the shared pieces it loads first are read no more.
TEST(GameLoadingOnShippedData, AStopBeforeLoadingReportsNoMissingFile) {
    DataEngine data;
    ASSERT_TRUE(data.ready()) << "the build's run folder with the game's data is missing";
    SinkLines sink;
    raise(SIGTERM);
    EXPECT_EQ(runGame(data.engine()), 1);
    EXPECT_EQ(SinkLines::misses(), "");
    platform::releaseStopSignals();
    platform::catchStopSignals();
}

// The signal in the middle of a loading step: the rest of the step still asks for its files.
TEST(GameLoadingOnShippedData, AStopInsideALoadingStepReportsNoMissingFile) {
    DataEngine data;
    ASSERT_TRUE(data.ready()) << "the build's run folder with the game's data is missing";
    SinkLines sink;
    raise(SIGTERM);
    loadEveryScreen(data.engine());
    EXPECT_EQ(SinkLines::misses(), "");
    platform::releaseStopSignals();
    platform::catchStopSignals();
}

// A hand-edited song count far past the songs the settings name: the songs are the named ones,
// and no line is printed for a song that has no name.
TEST(GameLoadingOnShippedData, AWildSongCountEndsAtTheNamedSongs) {
    DataEngine data;
    ASSERT_TRUE(data.ready()) << "the build's run folder with the game's data is missing";
    Engine& e = data.engine();
    const int shipped = e.getVarInt(FixedString("songCount"));
    ASSERT_GT(shipped, 0);
    e.setVarInt(FixedString("songCount"), 20000);
    SinkLines sink;
    GameShared shared(e);
    shared.setBackground(e.loadSprite(FixedString("background")));
    shared.setFades(e.loadAnim(FixedString("fadein")), e.loadAnim(FixedString("fadeout")));
    std::unique_ptr<PlayScreen> play = makePlayScreen(e, shared);
    auto* game = dynamic_cast<GameScreen*>(play.get());
    ASSERT_NE(game, nullptr);
    play->load();
    e.setListener(nullptr);
    EXPECT_EQ(static_cast<int>(game->getSongs().size()), shipped);
    EXPECT_EQ(SinkLines::misses(), "");
}

// A hand-edited file that names songs after a gap: the gap is passed over, every named song loads.
TEST(GameLoadingOnShippedData, SongsNamedAfterAGapStillLoad) {
    DataEngine data;
    ASSERT_TRUE(data.ready()) << "the build's run folder with the game's data is missing";
    Engine& e = data.engine();
    const int shipped = e.getVarInt(FixedString("songCount"));
    ASSERT_GE(shipped, 3);
    // The first song's name moves past the end of the shipped ones, leaving two gaps.
    const FixedString first = e.getVarString(FixedString("song0"));
    e.setVarString(FixedString("song0"), FixedString(""));
    e.createVar(FixedString(("song" + std::to_string(shipped + 1)).c_str()), first, true);
    e.setVarInt(FixedString("songCount"), shipped + 2);
    SinkLines sink;
    GameShared shared(e);
    std::unique_ptr<PlayScreen> play = makePlayScreen(e, shared);
    auto* game = dynamic_cast<GameScreen*>(play.get());
    ASSERT_NE(game, nullptr);
    play->load();
    e.setListener(nullptr);
    EXPECT_EQ(static_cast<int>(game->getSongs().size()), shipped);
    EXPECT_EQ(SinkLines::misses(), "");
}

}  // namespace
