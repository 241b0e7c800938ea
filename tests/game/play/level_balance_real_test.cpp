// Every map and a run of random levels as the game's data authors them, played on the real engine
// by scripted players: the board never runs out of food, even for a player who takes one nearest
// food every few seconds, that slow newcomer wins the first map and the first random level, a
// steady player who plans chains wins every map, and random levels ask for more walks as they
// rise. Each case plays a few levels, so each stays far inside CTest's guard on a loaded machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/play/PlayRig.h"

using playtest::PlayRig;

namespace {

// Each frame is stretched by two of the rules' fixed steps (25 a second) of the rig's engine time,
// so a whole level plays in few frames; the rules still run in their fixed steps, and a scripted
// player answers within a frame, as fast as a real one.
constexpr double kStretch = 2.0 / 25.0;
// Levels one case plays in a row, at most: a level costs a few seconds of a sanitizer build, and
// one the slow player loses runs its whole clock, so that player's cases play one level each.
constexpr int kLevelsPerCase = 2;
constexpr int kSlowLevelsPerCase = 1;

enum class Aim { Nearest, Chains };

struct Player {
    Aim aim;
    // Seconds between walks, drawn anew after each: 0 walks again as soon as the glorper stands.
    double pauseMin, pauseMax;
};

constexpr Player kSteadyNearest{Aim::Nearest, 0.0, 0.0};
constexpr Player kSteadyChains{Aim::Chains, 0.0, 0.0};
constexpr Player kSlowNearest{Aim::Nearest, 5.0, 10.0};

struct Outcome {
    bool won = false;
    int minFood = 0;  // fewest foods on the board while the level ran
    int walks = 0;    // walks the player started
    int walksToScore = 0;  // walks started before the level score first reached the winning score
    int score = 0;
    int winScore = 0;
};

// The player's own pauses come from a generator of their own, so they do not move the game's draws.
class Pauses {
public:
    explicit Pauses(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double draw(double lo, double hi) {
        state_ = state_ * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<double>((state_ >> 8) % 1001u) / 1000.0;
    }

private:
    uint32_t state_;
};

int foodOnBoard(GameScreen& play) {
    int n = 0;
    for (const auto& food : play.getFood()) n += food->isVisible() ? 1 : 0;
    return n;
}

// Sets up level `level` of the mode the rig's game was started in, plays it to its end with the
// player, then lets the screens run on to the scoreboard so nothing of this level reaches the next.
Outcome playLevel(PlayRig& rig, int level, const Player& player, Pauses& pauses) {
    GameScreen& play = rig.play();
    play.setLevelNumber(level - 1);
    play.nextLevel();
    play.activate();
    const LevelRecord& record = play.getLevel();
    Outcome out;
    out.winScore = record.getWinScore();
    out.minFood = foodOnBoard(play);
    double now = 0.0, nextWalk = 0.0;
    rig.runUntil([&] { return play.isLevelComplete() || !play.isLevelRunning(); },
                 static_cast<int>((record.getInitTime() + 10.0f) / kStretch), [&] {
                     rig.clock().advanceSeconds(kStretch);
                     now += kStretch;
                     if (rig.engine().getListener() != &play) return;
                     // The level's end pops the food that is left: not a bare board.
                     if (play.isLevelRunning() && !play.isLevelEnding())
                         out.minFood = std::min(out.minFood, foodOnBoard(play));
                     if (playtest::dismissPanels(play) || now < nextWalk) return;
                     // A glorper on its own walk (feeding frenzy), frozen or leaping takes no click.
                     if (!play.getPlayer()->canBeDirected()) return;
                     const bool walked = player.aim == Aim::Nearest ? playtest::clickNearestFood(play)
                                                                    : playtest::clickTowardFood(play);
                     if (!walked) return;
                     ++out.walks;
                     if (record.getLevelScore() < record.getWinScore()) ++out.walksToScore;
                     if (player.pauseMax > 0.0) nextWalk = now + pauses.draw(player.pauseMin, player.pauseMax);
                 });
    out.won = play.isLevelComplete();
    out.score = record.getLevelScore();
    rig.runUntil([&] { return rig.engine().getListener() != &play; }, static_cast<int>(60.0 / kStretch),
                 [&] { rig.clock().advanceSeconds(kStretch); });
    return out;
}

struct LevelRun {
    bool random;
    int first, last;  // levels played one after another by one game
    char player;      // 's' slow nearest, 'n' steady nearest, 'c' steady chains
    uint32_t seed;
};

void PrintTo(const LevelRun& r, std::ostream* os) {
    *os << (r.random ? "random levels " : "maps ") << r.first << "-" << r.last << ", player " << r.player
        << ", seed " << r.seed;
}

std::string runName(const ::testing::TestParamInfo<LevelRun>& info) {
    const LevelRun& r = info.param;
    const char* who = r.player == 's' ? "Slow" : r.player == 'n' ? "Nearest" : "Chains";
    return std::string(r.random ? "Random" : "Maps") + std::to_string(r.first) + "To" + std::to_string(r.last) + who +
           "Seed" + std::to_string(r.seed);
}

const Player& playerOf(char p) { return p == 's' ? kSlowNearest : p == 'n' ? kSteadyNearest : kSteadyChains; }

// Plays the run's levels in a row, one row of the balance table per level on the output.
std::vector<Outcome> playRun(const LevelRun& r) {
    PlayRig rig(r.seed, true);
    rig.play().ignoreSongEnds();
    rig.engine().setAutoDraw(false);
    rig.startFromMenu(r.random ? MenuScreen::StartKind::Random : MenuScreen::StartKind::NewGame);
    Pauses pauses(r.seed);
    std::vector<Outcome> outcomes;
    for (int level = r.first; level <= r.last; ++level) {
        const Outcome o = playLevel(rig, level, playerOf(r.player), pauses);
        std::printf("%s %2d, player %c, seed %u: %s, fewest foods %d, walks %d (%d to the score), score %d of %d\n",
                    r.random ? "random level" : "map", level, r.player, r.seed, o.won ? "won" : "lost", o.minFood,
                    o.walks, o.walksToScore, o.score, o.winScore);
        outcomes.push_back(o);
    }
    return outcomes;
}

class LevelBalance : public ::testing::TestWithParam<LevelRun> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

// Food on the board at every moment of every level, whoever plays. A steady player who plans
// chains wins every map.
TEST_P(LevelBalance, FoodStaysOnTheBoard) {
    const LevelRun r = GetParam();
    const std::vector<Outcome> outcomes = playRun(r);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const int level = r.first + static_cast<int>(i);
        const std::string what = std::string(r.random ? "random level " : "map ") + std::to_string(level);
        EXPECT_GE(outcomes[i].minFood, 1) << what << ": the chomper left the board bare";
        if (r.player == 'c' && !r.random) EXPECT_TRUE(outcomes[i].won) << what;
    }
}

// The runs cut into cases of a few levels; each case starts its game from the menu and goes
// straight to its first level.
std::vector<LevelRun> inCases(std::initializer_list<LevelRun> runs) {
    std::vector<LevelRun> cases;
    for (const LevelRun& r : runs) {
        const int most = r.player == 's' ? kSlowLevelsPerCase : kLevelsPerCase;
        for (int first = r.first; first <= r.last; first += most)
            cases.push_back(LevelRun{r.random, first, std::min(first + most - 1, r.last), r.player, r.seed});
    }
    return cases;
}

// Seeds move the game's draws (boards, food, the chomper's walks); the slow player walks to the
// nearest food every 5 to 10 s.
INSTANTIATE_TEST_SUITE_P(
    EveryLevel, LevelBalance,
    ::testing::ValuesIn(inCases({LevelRun{false, 1, 20, 's', 3}, LevelRun{false, 1, 20, 's', 11},
                                 LevelRun{true, 1, 12, 's', 3}, LevelRun{false, 1, 20, 'c', 3},
                                 LevelRun{false, 1, 20, 'n', 11}})),
    runName);

// The slow newcomer, who walks to one nearest food every 5 to 10 s, wins the first map and the
// first random level, whatever the game draws.
class Newcomer : public LevelBalance {};

TEST_P(Newcomer, WinsTheFirstLevel) {
    const LevelRun r = GetParam();
    const std::vector<Outcome> outcomes = playRun(r);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].won) << (r.random ? "random level 1" : "map 1") << ", seed " << r.seed << ": score "
                                 << outcomes[0].score << " of " << outcomes[0].winScore << " in "
                                 << outcomes[0].walks << " walks";
}

INSTANTIATE_TEST_SUITE_P(
    FirstLevels, Newcomer,
    ::testing::Values(LevelRun{false, 1, 1, 's', 3}, LevelRun{false, 1, 1, 's', 5}, LevelRun{false, 1, 1, 's', 11},
                      LevelRun{false, 1, 1, 's', 77}, LevelRun{false, 1, 1, 's', 2024}, LevelRun{true, 1, 1, 's', 3},
                      LevelRun{true, 1, 1, 's', 5}, LevelRun{true, 1, 1, 's', 11}, LevelRun{true, 1, 1, 's', 77},
                      LevelRun{true, 1, 1, 's', 2024}),
    runName);

// Random levels ask for more walks as they rise: a steady player who takes the nearest food needs
// more walks to reach the winning score of levels thirteen to fifteen than of the first three, in every
// game. The walks after the score is reached (to the goal, wherever it shows) ask nothing more.
class LaterRandomLevels : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

TEST_P(LaterRandomLevels, AskForMoreWalks) {
    const uint32_t seed = GetParam();
    int early = 0, late = 0;
    for (const auto& [first, sum] : {std::pair{1, &early}, std::pair{13, &late}}) {
        for (const Outcome& o : playRun(LevelRun{true, first, first + 2, 'n', seed})) {
            // A lost level would have needed more walks than it had.
            *sum += o.walksToScore;
            EXPECT_GE(o.minFood, 1) << "seed " << seed;
        }
    }
    EXPECT_GE(late * 2, early * 3) << "seed " << seed << ": walks to the score of levels 1-3: " << early
                                   << ", of levels 13-15: " << late;
}

INSTANTIATE_TEST_SUITE_P(Games, LaterRandomLevels, ::testing::Values(3u, 11u, 2024u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
