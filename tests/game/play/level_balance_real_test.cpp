// The tutorial, every map and a run of random levels as the game's data authors them, played on the
// real engine's own clock by scripted players, asserting both sides of the difficulty curve: a
// newcomer (one nearest food a walk, a walk every twenty seconds to a minute, every tip read) wins
// the first levels, also after an idle start on the level without a clock; a practised player (the
// walk that eats the most food for its length, back to back) needs three walks or more for the star
// from the fifth level on and more level by level after, and its game enters the default high-score
// table; so does the game of a steady player who takes the nearest food back to back. Every level
// is played asking a few percent more than its data asks, and walks to the star are counted to a
// few percent less: the criteria hold with a margin. Chains pay on every level, a retry asks less
// but never nothing, and the board never runs out of food.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/play/Bite.h"
#include "game/play/PlayRig.h"

using playtest::PlayRig;

namespace {

// Each frame is stretched by three of the rules' fixed steps (25 a second) of the rig's engine time,
// so a whole level plays in few frames; the rules still run in their fixed steps, and a scripted
// player answers within a frame, as fast as a real one.
constexpr double kStretch = 3.0 / 25.0;
// While a player sits out its own pause and no panel waits for it, nothing waits on an answer and
// the frame may stretch to this many fixed steps: the rules run the same steps, in fewer frames.
constexpr int kPauseSteps = 50;
// While the glorper walks, the player has nothing to answer until it stands: frames of this many
// steps, so the player's next click comes within a quarter of a second of the walk's end, as a quick
// player's would.
constexpr int kWalkSteps = 6;
// The lowest row of the high-score table a fresh installation has.
constexpr int kLowestTableRow = 100000;
// An untimed level (the first tutorial level) is given up this many seconds after the player's
// first walk.
constexpr double kUntimedLimit = 900.0;
// The sweep plays every level asking this much more than its data asks, and counts the walks to
// the star up to this much less: each criterion holds with that margin.
constexpr double kAskMargin = 0.05;
// The newcomer who reads the welcome and then only watches, before it plays.
constexpr double kIdleStart = 360.0;

enum class Aim { Nearest, Chains };

struct Player {
    Aim aim;
    // Seconds between walks, drawn anew after each: 0 walks again as soon as the glorper stands.
    double pauseMin, pauseMax;
    // A newcomer meets every tip and closes it once read; the others have seen them all.
    bool readsTips;
};

constexpr Player kSteadyNearest{Aim::Nearest, 0.0, 0.0, false};
constexpr Player kPractised{Aim::Chains, 0.0, 0.0, false};
constexpr Player kSlowNewcomer{Aim::Nearest, 20.0, 60.0, true};

enum class Mode { Tutorial, Maps, Random };

struct Outcome {
    bool won = false;
    int minFood = 0;       // fewest foods on the board while the level ran
    int walks = 0;         // walks the player started
    int walksToScore = 0;  // walks started before the level score first reached the data's ask, less the margin
    double seconds = 0.0;  // seconds of play until the goal was taken or the clock ran out
    int score = 0;         // the level's score
    int winScore = 0;      // the ask played: the data's and the margin
    int total = 0;         // the game's total score after the level's end (its time and chain bonus in)
    bool firstWalkFilled = false;  // the meter, bite included, showed full during the first walk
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
// The player walks first after `idle` seconds (closing what panels show meanwhile).
Outcome playLevel(PlayRig& rig, int level, const Player& player, Pauses& pauses, double idle = 0.0) {
    GameScreen& play = rig.play();
    play.setLevelNumber(level - 1);
    play.nextLevel();
    play.activate();
    LevelRecord& record = play.getLevel();
    const int dataAsk = record.getWinScore();
    record.setWinScore(static_cast<int>(dataAsk * (1.0 + kAskMargin) + 0.5));
    const int countedAsk = static_cast<int>(dataAsk * (1.0 - kAskMargin) + 0.5);
    Outcome out;
    out.winScore = record.getWinScore();
    out.minFood = foodOnBoard(play);
    const double limit = record.isTimed() ? record.getInitTime() + 10.0 : idle + kUntimedLimit;
    double now = 0.0, nextWalk = idle;
    rig.runUntil([&] { return play.isLevelComplete() || !play.isLevelRunning() || now >= limit; },
                 static_cast<int>(limit / kStretch),
                 [&] {
                     double frame = kStretch;
                     if (rig.engine().getListener() == &play && !play.getTipPanel().isActive() &&
                         !play.getTalker().isShown()) {
                         const int steps = static_cast<int>((nextWalk - now) * 25.0 + 1e-6);
                         if (now < nextWalk) frame = std::clamp(steps, 3, kPauseSteps) / 25.0;
                         else if (play.getPlayer()->isWalking()) frame = kWalkSteps / 25.0;
                     }
                     rig.clock().advanceSeconds(frame);
                     now += frame;
                     if (rig.engine().getListener() != &play) return;
                     // The level's end pops the food that is left: not a bare board.
                     if (play.isLevelRunning() && !play.isLevelEnding())
                         out.minFood = std::min(out.minFood, foodOnBoard(play));
                     if (out.walks == 1 && play.getScoreMeter().getTrail() >= 1.0f) out.firstWalkFilled = true;
                     if (playtest::dismissPanels(play) || now < nextWalk) return;
                     // A glorper on its own walk (feeding frenzy), frozen or leaping takes no click.
                     if (!play.getPlayer()->canBeDirected()) return;
                     const bool walked = player.aim == Aim::Nearest ? playtest::clickNearestFood(play)
                                                                    : playtest::clickTowardFood(play);
                     if (!walked) return;
                     ++out.walks;
                     if (record.getLevelScore() < countedAsk) ++out.walksToScore;
                     if (player.pauseMax > 0.0) nextWalk = now + pauses.draw(player.pauseMin, player.pauseMax);
                 });
    out.won = play.isLevelComplete();
    out.seconds = record.isTimed() ? record.getInitTime() - record.getTimeLeft() : now;
    out.score = record.getLevelScore();
    // Nothing waits on the player while the level's end plays out.
    rig.runUntil([&] { return rig.engine().getListener() != &play; }, static_cast<int>(60.0 / kStretch),
                 [&] { rig.clock().advanceSeconds(kWalkSteps / 25.0); });
    out.total = play.totalScore();
    return out;
}

struct LevelRun {
    Mode mode;
    int first, last;  // levels played one after another by one game
    char player;      // 's' slow newcomer, 'n' steady nearest, 'c' practised (chains)
    uint32_t seed;
};

const char* modeName(Mode m) { return m == Mode::Tutorial ? "tutorial" : m == Mode::Maps ? "map" : "random level"; }

void PrintTo(const LevelRun& r, std::ostream* os) {
    *os << modeName(r.mode) << " " << r.first << "-" << r.last << ", player " << r.player << ", seed " << r.seed;
}

std::string runName(const ::testing::TestParamInfo<LevelRun>& info) {
    const LevelRun& r = info.param;
    const char* who = r.player == 's' ? "Slow" : r.player == 'n' ? "Nearest" : "Practised";
    const char* mode = r.mode == Mode::Tutorial ? "Tutorial" : r.mode == Mode::Maps ? "Maps" : "Random";
    return std::string(mode) + std::to_string(r.first) + "To" + std::to_string(r.last) + who + "Seed" +
           std::to_string(r.seed);
}

const Player& playerOf(char p) { return p == 's' ? kSlowNewcomer : p == 'n' ? kSteadyNearest : kPractised; }

MenuScreen::StartKind startOf(Mode m) {
    return m == Mode::Tutorial ? MenuScreen::StartKind::Tutorial
           : m == Mode::Maps   ? MenuScreen::StartKind::NewGame
                               : MenuScreen::StartKind::Random;
}

// A rig for the games of one player: song ends ignored, no frame drawn (nobody looks).
class SweepRig {
public:
    SweepRig(uint32_t seed, const Player& player) : rig_(seed, !player.readsTips) {
        rig_.play().ignoreSongEnds();
        rig_.engine().setAutoDraw(false);
    }
    PlayRig& rig() { return rig_; }

private:
    playtest::ScratchFiles scratch_;
    PlayRig rig_;
};

// Plays the run's levels in a row as a new game on `rig`, one row of the balance table per level on
// the output; with `untilLost` the run stops at the first level lost, where the game ends, and with
// `untilTable` once the game's score has entered the high-score table. A rig serves one game after
// another; a game of one level draws on it as on a fresh rig of its seed. (A game of many levels
// does not: something of an earlier game on the rig moves a later level's draws, so each such game
// has a rig of its own.)
std::vector<Outcome> playGame(PlayRig& rig, const LevelRun& r, double idle = 0.0, bool untilLost = false,
                              bool untilTable = false) {
    const Player& player = playerOf(r.player);
    rig.newGame(r.seed);
    rig.startFromMenu(startOf(r.mode));
    Pauses pauses(r.seed);
    std::vector<Outcome> outcomes;
    for (int level = r.first; level <= r.last; ++level) {
        const Outcome o = playLevel(rig, level, player, pauses, idle);
        std::printf("%s %2d, player %c, seed %u: %s in %.0f s, fewest foods %d, walks %d (%d to the score), "
                    "score %d of %d, game total %d\n",
                    modeName(r.mode), level, r.player, r.seed, o.won ? "won" : "lost", o.seconds, o.minFood, o.walks,
                    o.walksToScore, o.score, o.winScore, o.total);
        outcomes.push_back(o);
        if ((untilLost && !o.won) || (untilTable && o.total >= kLowestTableRow)) break;
    }
    return outcomes;
}

// The run as the one game of a rig of its own.
std::vector<Outcome> playRun(const LevelRun& r, double idle = 0.0, bool untilLost = false, bool untilTable = false) {
    SweepRig sweep(r.seed, playerOf(r.player));
    return playGame(sweep.rig(), r, idle, untilLost, untilTable);
}

std::string levelName(Mode mode, int level) { return std::string(modeName(mode)) + " " + std::to_string(level); }

class LevelBalance : public ::testing::TestWithParam<LevelRun> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

// Food on the board at every moment of every level, whoever plays.
TEST_P(LevelBalance, FoodStaysOnTheBoard) {
    const LevelRun r = GetParam();
    const std::vector<Outcome> outcomes = playRun(r);
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_GE(outcomes[i].minFood, 1) << levelName(r.mode, r.first + static_cast<int>(i))
                                          << ": the chomper left the board bare";
}

// The slow newcomer on the levels after its first ones (those are the Newcomer cases', ten games
// each). Levels one case plays in a row, at most: a level costs a few seconds of a sanitizer build,
// and one the slow player loses runs its whole clock, so that player's cases play a few levels each.
constexpr int kLevelsPerCase = 4;
constexpr int kSlowLevelsPerCase = 3;

// The runs cut into cases of a few levels; each case starts its game from the menu and goes
// straight to its first level.
std::vector<LevelRun> inCases(std::initializer_list<LevelRun> runs) {
    std::vector<LevelRun> cases;
    for (const LevelRun& r : runs) {
        const int most = r.player == 's' ? kSlowLevelsPerCase : kLevelsPerCase;
        for (int first = r.first; first <= r.last; first += most)
            cases.push_back(LevelRun{r.mode, first, std::min(first + most - 1, r.last), r.player, r.seed});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelBalance,
                         ::testing::ValuesIn(inCases({LevelRun{Mode::Maps, 3, 20, 's', 3},
                                                      LevelRun{Mode::Random, 2, 12, 's', 11}})),
                         runName);

// The seeds of every criterion that draws: at least ten games of each.
constexpr uint32_t kSeeds[10] = {3, 5, 11, 17, 29, 77, 101, 404, 999, 2024};

std::string seedName(const ::testing::TestParamInfo<uint32_t>& info) { return "Seed" + std::to_string(info.param); }

// A newcomer who plays on: the steady player still takes one nearest food a walk, now without the
// pauses. Its game through the maps, to the level it loses, keeps food on the board and reaches the
// high-score table's lowest row (the game is played no further once it has).
class SteadyPlayer : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

TEST_P(SteadyPlayer, KeepsFoodOnTheBoardAndReachesTheTable) {
    const uint32_t seed = GetParam();
    const std::vector<Outcome> outcomes = playRun(LevelRun{Mode::Maps, 1, 20, 'n', seed}, 0.0, true, true);
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_GE(outcomes[i].minFood, 1) << levelName(Mode::Maps, static_cast<int>(i) + 1)
                                          << ": the chomper left the board bare";
    // A lost level ends the game; its score is the one the table is shown.
    EXPECT_GE(outcomes.back().total, kLowestTableRow)
        << "the game's score against the table's lowest row, after map " << outcomes.size();
}

INSTANTIATE_TEST_SUITE_P(WholeGames, SteadyPlayer, ::testing::ValuesIn(kSeeds), seedName);

// The slow newcomer wins each of the first levels in at least nine games of ten, whatever the game
// draws (boards, food, the chomper's walks) and however its own pauses fall; the level without a
// clock also after an idle start, while the chomper walks and eats.
struct FirstLevel {
    Mode mode;
    int level;
    double idle;
};

class Newcomer : public ::testing::TestWithParam<FirstLevel> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

TEST_P(Newcomer, WinsTheFirstLevelsInNineGamesOfTen) {
    const FirstLevel l = GetParam();
    int wins = 0;
    std::string lost;
    SweepRig sweep(kSeeds[0], kSlowNewcomer);
    for (uint32_t seed : kSeeds) {
        const Outcome o = playGame(sweep.rig(), LevelRun{l.mode, l.level, l.level, 's', seed}, l.idle)[0];
        EXPECT_GE(o.minFood, 1) << levelName(l.mode, l.level) << ", seed " << seed << ": the board ran bare";
        if (o.won) ++wins;
        else lost += " seed " + std::to_string(seed) + " (" + std::to_string(o.score) + " of " +
                     std::to_string(o.winScore) + ")";
    }
    EXPECT_GE(wins, 9) << levelName(l.mode, l.level) << ": lost" << lost;
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, Newcomer,
                         ::testing::Values(FirstLevel{Mode::Tutorial, 1, 0.0}, FirstLevel{Mode::Tutorial, 1, kIdleStart},
                                           FirstLevel{Mode::Tutorial, 2, 0.0}, FirstLevel{Mode::Tutorial, 3, 0.0},
                                           FirstLevel{Mode::Maps, 1, 0.0}, FirstLevel{Mode::Maps, 2, 0.0},
                                           FirstLevel{Mode::Random, 1, 0.0}),
                         [](const ::testing::TestParamInfo<FirstLevel>& info) {
                             const char* mode = info.param.mode == Mode::Tutorial ? "Tutorial"
                                                : info.param.mode == Mode::Maps   ? "Map"
                                                                                  : "Random";
                             return std::string(mode) + std::to_string(info.param.level) +
                                    (info.param.idle > 0.0 ? "AfterAnIdleStart" : "");
                         });

// The practised player's games: the maps through, or random levels 1 to 15, ten games of each.
// Every level is won; from the fifth level on the star asks three walks or more (the meter never
// shows full during the first walk) in every game, and each game's score enters the table. The
// walks as the levels rise, in the mean of the games (one game's draws move a level's walks by a
// fifth and more): more walks level by level, a plan by the tenth level, and the ask holds after it.
// The seeds come in two halves of five games, each half a case of its own, so the two run side by
// side; the means of each half hold the trend.
struct GameSpan {
    Mode mode;
    int last;
    int half;  // 0: the first five seeds, 1: the last five
};

void PrintTo(const GameSpan& g, std::ostream* os) {
    *os << modeName(g.mode) << " 1-" << g.last << ", seeds " << (g.half ? "6-10" : "1-5");
}

class Practised : public ::testing::TestWithParam<GameSpan> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

// The first level that asks the practised player for a plan.
constexpr int kFirstPlanLevel = 5;

TEST_P(Practised, NeedsMoreWalksLevelByLevelAndEntersTheTable) {
    const GameSpan g = GetParam();
    // Walks to the star per level, summed over the games.
    std::vector<double> walks(static_cast<size_t>(g.last), 0.0);
    constexpr size_t kHalf = std::size(kSeeds) / 2;
    for (size_t s = static_cast<size_t>(g.half) * kHalf; s < static_cast<size_t>(g.half + 1) * kHalf; ++s) {
        const uint32_t seed = kSeeds[s];
        const std::vector<Outcome> outcomes = playRun(LevelRun{g.mode, 1, g.last, 'c', seed}, 0.0, true);
        ASSERT_EQ(outcomes.size(), walks.size())
            << "seed " << seed << ": " << levelName(g.mode, static_cast<int>(outcomes.size())) << " lost, score "
            << outcomes.back().score << " of " << outcomes.back().winScore;
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const int level = static_cast<int>(i) + 1;
            const std::string what = levelName(g.mode, level) + ", seed " + std::to_string(seed);
            const Outcome& o = outcomes[i];
            EXPECT_GE(o.minFood, 1) << what << ": the chomper left the board bare";
            if (level >= kFirstPlanLevel) {
                EXPECT_GE(o.walksToScore, 3) << what << ": the star after " << o.walksToScore << " walks";
                EXPECT_FALSE(o.firstWalkFilled) << what << ": the first walk filled the meter";
            }
            walks[i] += o.walksToScore;
        }
        EXPECT_GE(outcomes.back().total, kLowestTableRow)
            << "seed " << seed << ": the game's score against the table's lowest row";
    }
    auto mean = [&](int first, int last) {
        double sum = 0.0;
        for (int level = first; level <= last; ++level) sum += walks[static_cast<size_t>(level - 1)];
        return sum / (last - first + 1) / kHalf;
    };
    const double early = mean(1, 4), middle = mean(5, 7), tenth = mean(8, 10), late = mean(11, 15);
    std::printf("%s, mean walks to the star: levels 1-4 %.2f, 5-7 %.2f, 8-10 %.2f, 11-15 %.2f\n", modeName(g.mode),
                early, middle, tenth, late);
    EXPECT_LT(early, middle) << "walks to the star, levels 1-4 against 5-7";
    EXPECT_LT(middle, tenth) << "walks to the star, levels 5-7 against 8-10";
    // Past the tenth level the ask holds at a plan's worth of walks, give or take the games' draws.
    EXPECT_GE(late, 0.85 * tenth) << "walks to the star, levels 8-10 against 11-15";
    EXPECT_GE(tenth, 1.6 * early) << "the tenth level asks a plan";
}

INSTANTIATE_TEST_SUITE_P(WholeGames, Practised,
                         ::testing::Values(GameSpan{Mode::Maps, 20, 0}, GameSpan{Mode::Maps, 20, 1},
                                           GameSpan{Mode::Random, 15, 0}, GameSpan{Mode::Random, 15, 1}),
                         [](const ::testing::TestParamInfo<GameSpan>& info) {
                             return std::string(info.param.mode == Mode::Maps ? "Maps" : "Random") + "1To" +
                                    std::to_string(info.param.last) + (info.param.half ? "Seeds6To10" : "Seeds1To5");
                         });

// Random levels ask for more walks as they rise for a steady player who takes the nearest food
// too: more walks to reach the winning score of levels thirteen to fifteen than of the first three.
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
        for (const Outcome& o : playRun(LevelRun{Mode::Random, first, first + 2, 'n', seed})) {
            // A lost level would have needed more walks than it had.
            *sum += o.walksToScore;
            EXPECT_GE(o.minFood, 1) << "seed " << seed;
        }
    }
    EXPECT_GE(late * 2, early * 3) << "seed " << seed << ": walks to the score of levels 1-3: " << early
                                   << ", of levels 13-15: " << late;
}

INSTANTIATE_TEST_SUITE_P(Games, LaterRandomLevels, ::testing::Values(3u, 11u, 2024u), seedName);

// The levels' records as the level choice fills them: the tutorial, every map and random levels 1
// to 60.
class EveryLevelRecord : public ::testing::Test {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    // Calls `check` with each level's record filled after `retries` retries, and the level's name.
    template <typename Check>
    void forEachLevel(int lastRandom, int retries, Check check) {
        PlayRig rig(1234, true);
        rig.engine().setAutoDraw(false);
        SeededRandom random(1234);
        LevelRecord record(rig.engine(), random);
        for (const Mode mode : {Mode::Tutorial, Mode::Maps, Mode::Random}) {
            const int last = mode == Mode::Random ? lastRandom
                             : mode == Mode::Maps ? rig.engine().getVarInt(FixedString("mapCount"))
                                                  : rig.engine().getVarInt(FixedString("tutorialCount"));
            for (int level = 1; level <= last; ++level) {
                record.setChallengeCount(retries);
                if (mode == Mode::Random) record.generateRandomLevel(level);
                else record.loadLevelConfig(level, mode == Mode::Tutorial);
                check(record, levelName(mode, level));
            }
        }
    }
    playtest::ScratchFiles scratch_;
};

// A retry asks less than the attempt before, and never nothing, on every level the game retries
// (the tutorials, every map and random levels 1 to 60), the fifth retry as the first.
class RetryAsk : public EveryLevelRecord {};

TEST_F(RetryAsk, AsksLessButNeverNothing) {
    constexpr int kRetries = 5;
    std::vector<std::pair<std::string, std::vector<int>>> asks;
    for (int retries = 0; retries <= kRetries; ++retries) {
        size_t i = 0;
        forEachLevel(60, retries, [&](const LevelRecord& record, const std::string& what) {
            if (retries == 0) asks.push_back({what, {}});
            asks[i++].second.push_back(record.getWinScore());
        });
    }
    for (const auto& [what, ask] : asks)
        for (int retries = 1; retries <= kRetries; ++retries) {
            EXPECT_LT(ask[retries], ask[retries - 1]) << what << ": retry " << retries << " asks less";
            EXPECT_GT(ask[retries], 0) << what << ": retry " << retries << " asks something";
        }
}

// On every level a walk of two foods or more scores more than the same foods eaten one at a time,
// and the longer the walk the more each food in it is worth, whichever foods the level grows; five
// foods pay three times their points, as the multiglorp's tip says.
class ChainsPay : public EveryLevelRecord {};

TEST_F(ChainsPay, OnEveryLevelEachFoodOfALongerWalkIsWorthMore) {
    forEachLevel(30, 0, [&](const LevelRecord& record, const std::string& what) {
        const float factor = record.getChainFactor();
        const int kinds = std::min(getEngine()->getVarInt(FixedString("foodCount")), kMaxFoodKinds);
        ASSERT_GT(kinds, 0);
        for (int kind = 0; kind < kinds; ++kind) {
            if (!record.getFoodAllowed()[static_cast<size_t>(kind)]) continue;
            FixedString key;
            key.format("points%d", kind);
            const int points = getEngine()->getVarInt(key);
            Bite single;
            single.eat(points);
            const int alone = single.scoreGain(factor, false, false);
            double perFoodBefore = alone;
            Bite walk;
            for (int count = 1; count <= 10; ++count) {
                walk.eat(points);
                if (count == 1) continue;
                const int gain = walk.scoreGain(factor, false, false);
                EXPECT_GT(gain, count * alone) << what << ": " << count << " foods of kind " << kind;
                EXPECT_GT(gain / static_cast<double>(count), perFoodBefore)
                    << what << ": " << count << " foods of kind " << kind;
                perFoodBefore = gain / static_cast<double>(count);
                if (count == 5) EXPECT_GE(walk.earnedTenths(gain), 30) << what << ": five foods of kind " << kind;
            }
        }
    });
}

}  // namespace
