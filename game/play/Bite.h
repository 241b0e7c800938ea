// The player's running bite: foods eaten along one walk, scored with the level's chain factor
// when the walk ends, so longer chains are worth more than their parts.
#pragma once

#include <array>

class LevelRecord;

class Bite {
public:
    void eat(int foodPoints) {
        ++count_;
        points_ += foodPoints;
    }
    void clear() {
        count_ = 0;
        points_ = 0;
    }
    int getCount() const { return count_; }
    int getPoints() const { return points_; }

    // Level score plus what the bite would be worth now (the score meter shows it).
    int shownScore(int levelScore, float chainFactor) const;
    // What scoring the bite pays: never less than its plain points; doubled (once) while the
    // player is hurried or fed.
    int scoreGain(float chainFactor, bool hurried, bool autoFeed) const;
    // What the bite can buy in bonuses: doubled when hurried, tripled when fed (x6 for both).
    int awardGain(float chainFactor, bool hurried, bool autoFeed) const;
    // Five foods or more earn the sliding banner.
    bool earnsBanner() const { return count_ >= 5; }
    // What a scored gain is worth against the bite's foods eaten one at a time, in tenths rounded
    // down: the banner says it, so it never promises more than the walk earned.
    int earnedTenths(int gain) const;

private:
    int count_ = 0;
    int points_ = 0;
};

// One flag per bonus slot.
using BonusFlags = std::array<bool, 8>;

// The bonus slot a gain buys: the highest slot whose cost it covers and whose item is not busy (on the board or
// running) below the winning score, the goal once it is reached; -1 when nothing is offered, also
// when the chosen slot's bonus is still in force (a cheaper one is not offered instead).
int chooseBonus(const LevelRecord& level, int gain, const BonusFlags& busy, const BonusFlags& inForce);

// A catch by the chomper costs points, never below zero.
int scoreAfterCatch(int levelScore, int chomperPoints);
