// One level's description: winning score, time, chain factor, the chomper, food kinds, bonus
// costs, the board's cell texts and the background gradient, filled from a level file or scaled
// from the random mode's base and delta settings.
#pragma once

#include <array>

#include "engine/base/FixedString.h"
#include "game/board/Cell.h"
#include "game/board/FoodType.h"

class Engine;
class RandomSource;

constexpr int kBonusSlots = 8;
constexpr int kGoalBonus = 7;
// The cost that keeps a bonus out of reach in practice.
constexpr int kUnreachableCost = 10000000;
constexpr float kUntimed = -1.0f;
// The random mode has no end, but its scaled counts stop growing where the 9 x 9 board stops
// taking them: with more random walls than this most drawings split the board and are drawn
// again; more food than this would leave no room to walk, nor for bonuses.
constexpr int kMaxRandomWalls = 20;
constexpr int kMaxRandomFoods = 30;
// The highest random level a saved game may continue from.
constexpr int kMaxRandomLevel = 1000000;

// What a level asking `winScore` asks after `retries` retries of `step` points each (a negative
// step asks less): with a negative step every retry asks less than the one before, never nothing.
int retryAsk(int winScore, int step, int retries);

class LevelRecord {
public:
    // A new record is random level 1 without challenge steps.
    LevelRecord(Engine& engine, RandomSource& random);

    void loadLevelConfig(int n, bool tutorial);
    void generateRandomLevel(int n);

    // --- set by the level choice ---
    void setRandomMode(bool randomMode) { randomMode_ = randomMode; }
    void setChallengeCount(int count) { challengeCount_ = count; }
    // A level's ask set after the level is filled: the balance sweep plays asks a few percent
    // above the data's to show the curve's margins.
    void setWinScore(int score) { winScore_ = score; }

    // --- state of the level in play ---
    void setLevelScore(int score) { levelScore_ = score; }
    void setShownScore(int score) { shownScore_ = score; }
    void setTimeLeft(float seconds) { timeLeft_ = seconds; }

    bool isRandomMode() const { return randomMode_; }
    bool isTutorial() const { return tutorial_; }
    int getLevel() const { return level_; }
    int getFoodCount() const { return foodCount_; }
    int getWallCount() const { return wallCount_; }
    int getWinScore() const { return winScore_; }
    int getLevelScore() const { return levelScore_; }
    int getGlorperCount() const { return glorperCount_; }
    int getShownScore() const { return shownScore_; }
    float getInitTime() const { return initTime_; }
    float getTimeLeft() const { return timeLeft_; }
    float getChainFactor() const { return chainFactor_; }
    float getFoodTime() const { return foodTime_; }
    int getChomperPoints() const { return chomperPoints_; }
    float getChomperSpeedMin() const { return chomperSpeedMin_; }
    float getChomperSpeedMax() const { return chomperSpeedMax_; }
    int getChomperSmart() const { return chomperSmart_; }
    const FoodAllowance& getFoodAllowed() const { return foodAllowed_; }
    int getBonusCost(int slot) const { return bonusCost_[slot]; }
    int getChainBonus() const { return chainBonus_; }
    int getTimeBonus() const { return timeBonus_; }
    int getGlorperStartX() const { return glorperStartX_; }
    int getGlorperStartY() const { return glorperStartY_; }
    int getChomperStartX() const { return chomperStartX_; }
    int getChomperStartY() const { return chomperStartY_; }
    // The text of cell (x, y): "null" when the file leaves it empty.
    const FixedString& getSpace(int x, int y) const { return space_[9 * x + y]; }
    const std::array<float, 3>& getGradientStart() const { return gradientStart_; }
    const std::array<float, 3>& getGradientEnd() const { return gradientEnd_; }
    float getTimeChallengeDelta() const { return timeChallengeDelta_; }
    int getScoreChallengeDelta() const { return scoreChallengeDelta_; }
    int getChallengeCount() const { return challengeCount_; }

    // A level without a positive time never runs out (a missing "initTime" reads as 0).
    bool isTimed() const { return initTime_ > 0.0f; }
    // Meter fractions 0..1; a zero winning score counts as reached, an untimed level as full.
    float scoreFraction(int score) const;
    float timeFraction() const;
    // Level-end payments; an untimed level has no seconds to pay for.
    int timeBonusPoints() const;
    int chainBonusPoints(int foodsEaten) const;

private:
    void readGradient(int g);
    // Level files are edited by hand: figures the board or the clock cannot work with are held
    // to their ranges, each said on standard error.
    void holdFileFigures(const char* level);
    void applyChallenge();
    void startFresh(int n);

    Engine& engine_;
    RandomSource& random_;
    bool randomMode_ = false;
    bool tutorial_ = false;
    int level_ = 0;
    int foodCount_ = 0;
    int wallCount_ = 0;
    int winScore_ = 0;
    int levelScore_ = 0;
    int glorperCount_ = 0;
    int shownScore_ = 0;
    float initTime_ = 0.0f;
    float timeLeft_ = 0.0f;
    float chainFactor_ = 0.0f;
    float foodTime_ = 0.0f;
    int chomperPoints_ = 0;
    float chomperSpeedMin_ = 0.0f;
    float chomperSpeedMax_ = 0.0f;
    int chomperSmart_ = 0;
    FoodAllowance foodAllowed_{};
    std::array<int, kBonusSlots> bonusCost_{};
    int chainBonus_ = 0;
    int timeBonus_ = 0;
    int glorperStartX_ = 0;
    int glorperStartY_ = 0;
    int chomperStartX_ = 0;
    int chomperStartY_ = 0;
    std::array<FixedString, kBoardCells> space_;
    std::array<float, 3> gradientStart_{};
    std::array<float, 3> gradientEnd_{};
    float timeChallengeDelta_ = 0.0f;
    int scoreChallengeDelta_ = 0;
    int challengeCount_ = 0;
};
