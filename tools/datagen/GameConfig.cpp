// The game settings file and the level files: progression, tables, texts and board layouts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Authors.h"
#include "Tables.h"

namespace datagen {

namespace {

constexpr int kMapCount = 20;
constexpr int kTutorialCount = 3;

class CfgText {
public:
    void set(const std::string& key, const std::string& value) { text_ += key + "=" + value + "\n"; }
    void set(const std::string& key, int value) { set(key, std::to_string(value)); }
    void setF(const std::string& key, double value) { set(key, num(value)); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::string fmt(const char* pattern, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

const char* const kTutorialTexts[kTutorialCount] = {
    "Welcome to Pelmo Glorpers! Click a square and your glorper walks there, eating the food on the way. "
    "Fill the score meter on the right, then grab the gold star. Mind the Chomper: it steals points!",
    "Longer walks through more food make bigger bites, and bigger bites are worth much more. Blocks stand in "
    "your way, so plan a path around them. Watch the clock on the left!",
    "The Chomper is getting smarter and faster! It hunts your glorper down and bites harder. Keep moving, grab "
    "bonuses when they pop up, and leave the Chomper hungry.",
};

const char* const kTalkMessages[22] = {
    "Hi there! I will pop up now and then with a handy hint.",
    "Ouch! The Chomper caught you: your bite is lost, and some points too. Keep away!",
    "Speedy Shoes! Step on them to run three times as fast for a while.",
    "Water Walls! Take them and every block turns to water you can walk through.",
    "Frozen Foe! Take it and your opponent freezes solid for ten seconds.",
    "Pizza Party! Take it and all the food turns into tasty pizza.",
    "Burger Blast! Take it and all the food turns into juicy burgers.",
    "Turkey Time! Take it and all the food turns into roast turkey.",
    "Feeding Frenzy! Your glorper eats all by itself, and the feast is one giant bite.",
    "One minute left! Hurry up and finish the level.",
    "Halfway there! Your score meter is filling up nicely.",
    "A multiglorp! Five foods in one walk pay three times their points.",
    "Oh no, the Chomper grabbed a bonus! Get to them before it does.",
    "New food on the menu! Far away squares grow fancier food worth more points.",
    "Watch out, the Chomper can leap right onto the square you are heading for!",
    "The Chomper is speeding up! It gets faster as your score grows.",
    "Twenty seconds left! Make every step count.",
    "Time is up! Reach the score and grab the gold star before the clock runs out.",
    "Tip: hold still behind a block and the Chomper has to walk the long way round.",
    "Tip: food glows when your path goes through it. Aim for glowing chains!",
    "Click a square to walk there. Eat as much food as you can in a single walk!",
    "The gold star is out! Grab it to finish the level.",
};

// A map's board: tiles named per cell, empty where the cell is free.
using Board = std::vector<std::string>;  // index 9 x x + y

bool connected(const Board& board) {
    int first = -1, free = 0;
    for (int i = 0; i < 81; ++i)
        if (board[i].empty()) {
            ++free;
            if (first < 0) first = i;
        }
    if (first < 0) return false;
    std::vector<int> stack = {first};
    std::vector<bool> seen(81, false);
    seen[first] = true;
    int reached = 0;
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        ++reached;
        const int x = c / 9, y = c % 9;
        const int nx[4] = {x - 1, x, x + 1, x}, ny[4] = {y, y - 1, y, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] > 8 || ny[k] > 8) continue;
            const int n = 9 * nx[k] + ny[k];
            if (!seen[n] && board[n].empty()) {
                seen[n] = true;
                stack.push_back(n);
            }
        }
    }
    return reached == free;
}

// Walls in short runs of up to three blocks, mirrored across the board's long diagonal, so every
// map reads as laid out on purpose. Cells that creatures start on, and the cell the level-exit
// leap lands on (7, 7), stay free; a layout that cuts the board apart is drawn again.
Board makeBoard(int walls, const std::string& tile, uint32_t seed, const std::vector<int>& keepFree) {
    for (uint32_t attempt = 0;; ++attempt) {
        Random rnd(seed * 7919u + attempt * 104729u + 1u);
        Board board(81);
        int placed = 0;
        for (int tries = 0; placed < walls && tries < 400; ++tries) {
            int x = rnd.below(9), y = rnd.below(9);
            const bool alongX = rnd.below(2) == 0;
            const int run = 1 + rnd.below(3);
            for (int i = 0; i < run && placed < walls; ++i, alongX ? ++x : ++y) {
                if (x > 8 || y > 8) break;
                const int a = 9 * x + y, b = 9 * y + x;
                bool blocked = false;
                for (int k : keepFree) blocked |= (k == a || k == b);
                // A mirrored pair that would pass the count is not placed, so a map has no more
                // walls than asked and the counts rise with the maps as asked.
                if (blocked || !board[a].empty() || (a != b && placed + 2 > walls)) break;
                board[a] = tile;
                board[b] = tile;
                placed += a == b ? 1 : 2;
            }
        }
        if (connected(board)) return board;
    }
}

struct LevelPlan {
    int foodCount, winScore;
    double initTime;
    int chomperPoints;
    double speedMin, speedMax;
    int smart;
    int chomperX, chomperY, glorperX, glorperY;
    double chainFactor;
    int timeBonus, chainBonus;
    int minFood, maxFood;
    int bonusCost[8];
    int gradient;
    double timeChallenge;
    int scoreChallenge;
    Board board;
};

std::string levelText(const LevelPlan& p) {
    CfgText c;
    c.set("foodCount", p.foodCount);
    c.set("winScore", p.winScore);
    c.setF("initTime", p.initTime);
    c.set("glorperCount", 4);
    c.set("chomperPoints", p.chomperPoints);
    c.setF("chomperSpeedMin", p.speedMin);
    c.setF("chomperSpeedMax", p.speedMax);
    c.set("chomperSmart", p.smart);
    c.set("chomperStartX", p.chomperX);
    c.set("chomperStartY", p.chomperY);
    c.set("glorperStartX", p.glorperX);
    c.set("glorperStartY", p.glorperY);
    c.setF("chainFactor", p.chainFactor);
    c.setF("foodTime", 20.0);
    c.set("timeBonus", p.timeBonus);
    c.set("chainBonus", p.chainBonus);
    for (int i = 0; i < 16; ++i) c.set(fmt("food%d", i), (i >= p.minFood && i <= p.maxFood) ? 1 : 0);
    for (int i = 0; i < 8; ++i) c.set(fmt("bonus%d", i), p.bonusCost[i]);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            char key[32];
            std::snprintf(key, sizeof key, "space_%d_%d", x, y);
            c.set(key, p.board[9 * x + y]);  // an empty value is a free cell
        }
    c.set("color", p.gradient);
    c.setF("timeChallengeDelta", p.timeChallenge);
    c.set("scoreChallengeDelta", p.scoreChallenge);
    return c.text();
}

double meanPoints(int minFood, int maxFood) {
    double sum = 0;
    int kinds = 0;
    for (int i = minFood; i <= maxFood; ++i, ++kinds) sum += kFoods[static_cast<size_t>(i)].points;
    return sum / kinds;
}

int roundTo(double value, int step) { return step * static_cast<int>(std::lround(value / step)); }

int freeCells(const Board& board) {
    return static_cast<int>(std::count_if(board.begin(), board.end(), [](const std::string& s) { return s.empty(); }));
}

// The difficulty curve is set against three players. The newcomer walks to one nearest food every
// twenty seconds to a minute: one food of the cheap kinds a walk. The steady player does the same
// with no pause. The practised player takes the walk that eats the most food for its length, back
// to back: on a fresh board its walks eat five to eight foods. A bite of c foods worth P points
// scores P x c x chainFactor, so with a chain factor above one half every walk of two foods or
// more pays more than its foods eaten one at a time, and each food in it more the longer the walk.
// The chain factor is the same on every level but for a slow rise, so a chain pays what the tips
// say. The newcomer's levels (the tutorial, the first two maps, the random mode's first level) ask
// what its single foods make on a long clock; from the third map on the ask grows by a step a map
// that a practised player's chains cover in a few walks, more walks level by level, while a steady
// player's single foods at full pace still make the asks of the first maps and the table's lowest
// row by the end of the maps (the balance sweep in the game's tests measures it; the README gives
// its table).
constexpr int kNewcomerMaps = 2;
constexpr double kNewcomerClock = 270.0;
// Five apples: a newcomer's walks at its slowest (a minute apart) leave time for the goal's walk.
constexpr double kFirstWinScore = 400;
constexpr double kNewcomerMapStep = 50;
constexpr double kChainFactor = 0.6;
constexpr double kChainFactorStep = 0.005;
// The ask of the first map after the newcomer's; a larger step a map to the fifth map, where a
// practised player's chains need a plan (walks enough that no lucky walk or two and no bonus makes
// the star); then a step a map that grows the walks the practised player needs faster than the
// food kinds, the walls and the chain factor grow its walks' worth.
constexpr double kPlanWinScore = 4000;
constexpr double kPlanClock = 270.0;
constexpr int kFirstPlanMap = 5;
constexpr double kPlanStep = 3000;
constexpr double kWinScoreStep = 1800;
// The random mode's first level is the newcomer's; its step a level reaches the fifth map's ask by
// the fifth level.
constexpr double kRandomWinScoreStep = 3000;

// Foods a player who takes one nearest food every few seconds should still find on the board when
// the clock runs out. The chomper walks 4 x speed cells a second (a cell takes 0.25 s at speed 1.0)
// and eats what it meets, in the share of the free cells that holds food, its routes leaning toward
// food; its meals grow back only once the board holds less than half its food. So the food left
// decays as exp(-4 x speed x lean x time / free cells) at the chomper's lowest speed, where a slow
// player's score leaves it, and a level starts with enough that the decay keeps chains to plan.
constexpr double kFoodLeftAtTheEnd = 5.0;
constexpr double kChomperLeanToFood = 1.1;

int foodToLast(double speedMin, double seconds, int freeCells) {
    const double eaten = 4.0 * speedMin * kChomperLeanToFood * seconds / std::max(freeCells, 1);
    return static_cast<int>(std::ceil(kFoodLeftAtTheEnd * std::exp(eaten)));
}

// Level-end bonuses: the time bonus pays a practised player about a third of the winning score (it
// finishes with most of the clock left; a newcomer who wins near the clock's end gets little), the
// chain bonus about a tenth (a food's worth a tenth of a food).
int timeBonusPerSecond(int winScore, double seconds) {
    return std::max(1, static_cast<int>(std::lround(0.35 * winScore / (0.75 * seconds))));
}

int chainBonusPerFood(int minFood, int maxFood) {
    return std::max(1, static_cast<int>(std::lround(0.1 * meanPoints(minFood, maxFood))));
}

// A catch costs a twenty-fifth of the winning score: a newcomer caught a few times still wins.
int catchPoints(int winScore) { return std::max(10, roundTo(winScore / 25.0, 5)); }

// Each newcomer map after the first asks a little more; the steps start on the map after them.
int mapWinScore(int n) {
    if (n <= kNewcomerMaps) return roundTo(kFirstWinScore + kNewcomerMapStep * (n - 1), 50);
    const int plan = std::min(n, kFirstPlanMap) - kNewcomerMaps - 1;
    const int after = std::max(n - kFirstPlanMap, 0);
    return roundTo(kPlanWinScore + kPlanStep * plan + kWinScoreStep * after, 50);
}

LevelPlan mapPlan(int n) {
    const int k = n - 1;  // 0 .. 19
    LevelPlan p{};
    const bool newcomerMap = n <= kNewcomerMaps;
    // The newcomer's maps give its single foods the time they need (the second has walls to walk
    // round); the maps after run shorter, but long enough for a steady player's single foods to make
    // the asks of the maps up to the tenth.
    p.initTime = newcomerMap ? kNewcomerClock : kPlanClock + 0.5 * k;
    // The chomper sets out at a gentle pace and quickens as the player's score nears the winning
    // score, up to a top speed that rises map by map: a player who keeps scoring meets the hard
    // chomper, and the food outlasts a slow player's level. On the newcomer's maps it stays slow: the
    // newcomer's score does near the winning score, over the whole clock, and the chomper's quicker
    // sweeps would clear the apples it walks to.
    p.speedMin = newcomerMap ? 0.1 : 0.15;
    p.speedMax = newcomerMap ? 0.15 : 0.40 + 0.006 * k;
    p.smart = n < 5 ? 0 : (n < 15 ? 1 : 2);
    p.glorperX = 4;
    p.glorperY = 4;
    p.chomperX = (n % 2) ? 0 : 8;
    p.chomperY = (n % 2) ? 0 : 8;
    p.chainFactor = kChainFactor + kChainFactorStep * k;
    // Apples alone on the newcomer's maps: the newcomer eats the cheap kinds that grow near it
    // anyway, and the dearer kinds far away would pay the practised player's long walks.
    p.minFood = 0;
    p.maxFood = newcomerMap ? 0 : std::min(1 + k / 6, 10);
    // Few enough walls that the chomper's sweeps leave food on the board of the last maps.
    const int walls = n == 1 ? 0 : std::min(2 + n, 16);
    p.board = makeBoard(walls, kTiles[k % kTiles.size()], static_cast<uint32_t>(n),
                        {9 * p.glorperX + p.glorperY, 9 * p.chomperX + p.chomperY, 9 * 7 + 7});
    // The newcomer's maps keep what its long clock needs: its single foods leave the chomper the
    // most time.
    // The maps after them keep the food of a fresh board to a few foods more than a long chain:
    // the chomper's meals grow back once the board holds less than half of it, and more food would
    // make the practised player's chains longer than the asks are set for.
    p.foodCount = newcomerMap ? std::max(18, foodToLast(p.speedMin, p.initTime, freeCells(p.board))) : 18 + k / 2;
    p.winScore = mapWinScore(n);
    p.chomperPoints = catchPoints(p.winScore);
    p.timeBonus = timeBonusPerSecond(p.winScore, p.initTime);
    p.chainBonus = chainBonusPerFood(p.minFood, p.maxFood);
    // A bonus shows up for a bite worth a share of the winning score, so on every map it asks for
    // the same walk. The first map has none (the tutorial showed two), and they come in one by one:
    // water walls need blocks to matter; the bonuses that turn all food into a dear kind, and the
    // feeding frenzy whose feast is one giant bite, ask the most.
    const double share[7] = {0.45, 0.55, 0.5, 0.65, 0.7, 0.75, 0.85};
    const int firstMap[7] = {2, 4, 3, 6, 8, 9, 11};
    for (int i = 0; i < 7; ++i) p.bonusCost[i] = n >= firstMap[i] ? roundTo(share[i] * p.winScore, 10) : -1;
    p.bonusCost[7] = 10000000;
    p.gradient = k % static_cast<int>(kGradients.size());
    p.timeChallenge = 10.0;
    p.scoreChallenge = -roundTo(p.winScore / 10.0, 50);
    return p;
}

LevelPlan tutorialPlan(int n) {
    LevelPlan p = mapPlan(1);
    // The first level has no clock: the food the chomper eats there grows back, and it asks what
    // five apples pay, so a newcomer who starts late still wins it. The timed levels run the
    // newcomer's long clock and ask less a second than the first map that follows them.
    const int foods[kTutorialCount] = {15, 20, 24};
    const double firstMapPointsPerSecond = p.winScore / p.initTime;
    p.foodCount = foods[n - 1];
    p.initTime = n == 1 ? -1.0 : kNewcomerClock;
    p.winScore = static_cast<int>(kFirstWinScore) + 100;
    if (p.initTime > 0)
        p.winScore = std::min(p.winScore, roundTo(firstMapPointsPerSecond * (0.6 + 0.1 * n) * p.initTime, 50));
    p.chomperPoints = catchPoints(p.winScore);
    p.speedMin = 0.15;
    p.speedMax = n == 3 ? 0.35 : 0.25;
    p.smart = n == 3 ? 1 : 0;
    p.maxFood = 1 + n / 2;
    // Chains pay here as on the maps and as the talker says.
    p.chainFactor = kChainFactor;
    p.timeBonus = n == 1 ? 0 : timeBonusPerSecond(p.winScore, p.initTime);
    for (int i = 0; i < 7; ++i) p.bonusCost[i] = -1;
    // The bonuses the tutorial shows come out for a bite of two or three foods.
    p.bonusCost[0] = n >= 2 ? 2 * kFoods[0].points : -1;
    p.bonusCost[2] = n >= 3 ? 3 * kFoods[0].points : -1;
    p.gradient = n - 1;
    // A retry of a tutorial level asks less and gives more time, as on the maps: a newcomer who
    // lost it once must never meet the same ask again and again.
    p.timeChallenge = p.initTime > 0 ? 10.0 : 0.0;
    p.scoreChallenge = -std::max(50, roundTo(p.winScore / 10.0, 50));
    p.board = makeBoard(n == 1 ? 0 : 4 * n, kTiles[(n + 1) % kTiles.size()], 100u + static_cast<uint32_t>(n),
                        {9 * p.glorperX + p.glorperY, 9 * p.chomperX + p.chomperY, 9 * 7 + 7});
    return p;
}

void addRandomMode(CfgText& c) {
    // Level n of the random mode takes Base + (n - 1) x Delta of each value: the first level asks
    // what the first map asks on the newcomer's clock, and each level after a step more, so the
    // fifth asks what the fifth map asks. The food a level starts with lasts the clock for a slow player, as on the maps, and
    // grows by seven foods in ten levels, up to the game's 30, with the chomper's top speed: a
    // player who keeps eating one food a walk meets that chomper, and its later levels keep food
    // on the board too. The chomper's top speed starts where the newcomer's first level leaves it
    // food to the clock's end and rises faster, to the maps' top speeds by the tenth level.
    struct BaseDelta {
        const char* key;
        double base, delta;
    };
    const double scoreBase = kFirstWinScore, scoreDelta = kRandomWinScoreStep;
    const BaseDelta values[] = {
        {"wall", 4, 0.25},           {"food", 18, 0.7},           {"minFood", 0, 0},
        {"maxFood", 1, 0.1},         {"score", scoreBase, scoreDelta}, {"time", kNewcomerClock, 1.5},
        {"chainFactor", kChainFactor, kChainFactorStep}, {"chomperPoints", scoreBase / 25, scoreDelta / 25},
        {"chomperSpeedMin", 0.15, 0.002}, {"chomperSpeedMax", 0.3, 0.01}, {"chainBonus", 15, 0.5},
        {"timeBonus", 5, 1},
    };
    for (const BaseDelta& v : values) {
        c.setF(std::string(v.key) + "Base", v.base);
        c.setF(std::string(v.key) + "Delta", v.delta);
    }
    // The k-th bonus slot that draws a finite cost takes cost k. The goal's slot may draw one too,
    // and it takes the highest k drawn, so every cost asks a bite worth at least 0.6 of the winning
    // score: no bite of the first walks puts the goal on the board, and a bonus is the prize of one
    // long chain.
    for (int k = 0; k < 8; ++k) {
        const double share = 0.6 + 0.1 * k;
        c.set(fmt("bonus%dCostBase", k), static_cast<int>(share * scoreBase));
        c.set(fmt("bonus%dCostDelta", k), static_cast<int>(share * scoreDelta));
    }
}

}  // namespace

void authorConfig(DataSet& data) {
    CfgText c;
    c.set("windowFrame", 2);
    c.set("showSplash", 1);
    c.set("mapCount", kMapCount);
    c.set("tutorialCount", kTutorialCount);
    c.set("tutorialEnd", 0);
    c.set("songCount", kSongCount);
    for (int i = 0; i < kSongCount; ++i) c.set(fmt("song%d", i), fmt("song%d", i));
    for (size_t i = 0; i < kBonuses.size(); ++i) c.set(fmt("bonus%d", static_cast<int>(i)), kBonuses[i]);
    c.set("foodCount", static_cast<int>(kFoods.size()));
    for (size_t i = 0; i < kFoods.size(); ++i) {
        const int n = static_cast<int>(i);
        c.set(fmt("food%d", n), kFoods[i].name);
        c.set(fmt("points%d", n), kFoods[i].points);
        c.setF(fmt("color%dR", n), kFoods[i].r / 255.0);
        c.setF(fmt("color%dG", n), kFoods[i].g / 255.0);
        c.setF(fmt("color%dB", n), kFoods[i].b / 255.0);
    }
    c.set("tileCount", static_cast<int>(kTiles.size()));
    for (size_t i = 0; i < kTiles.size(); ++i) c.set(fmt("tile%d", static_cast<int>(i)), kTiles[i]);
    c.set("gradientCount", static_cast<int>(kGradients.size()));
    for (size_t i = 0; i < kGradients.size(); ++i) {
        const Gradient& g = kGradients[i];
        const int n = static_cast<int>(i);
        c.set(fmt("gradient%dStart", n), std::to_string(g.top[0]) + " " + std::to_string(g.top[1]) + " " +
                                             std::to_string(g.top[2]));
        c.set(fmt("gradient%dEnd", n), std::to_string(g.bottom[0]) + " " + std::to_string(g.bottom[1]) + " " +
                                           std::to_string(g.bottom[2]));
    }
    for (int i = 0; i < kTutorialCount; ++i) c.set(fmt("tutorial%d", i + 1), kTutorialTexts[i]);
    for (int i = 0; i < 22; ++i) c.set(fmt("talkMessage%d", i), kTalkMessages[i]);
    // Said when a retry asks less than the attempt before; the game puts the ask in for "{ask}".
    c.set("retryAskText", "Let's try that again! This time {ask} points fill your score meter.");
    addRandomMode(c);
    data.addText("game.cfg", c.text());

    for (int n = 1; n <= kMapCount; ++n) data.addText(fmt("configs/map%d.cfg", n), levelText(mapPlan(n)));
    for (int n = 1; n <= kTutorialCount; ++n)
        data.addText(fmt("configs/tutorial%d.cfg", n), levelText(tutorialPlan(n)));
}

}  // namespace datagen
