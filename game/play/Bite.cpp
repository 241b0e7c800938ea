// Bite scoring and the bonus a bite buys.
#include "game/play/Bite.h"

#include <algorithm>
#include <cstdint>

#include "game/level/LevelRecord.h"

// Adds the bite's chained worth to the level score for the meter. Unlike scoreGain it has no floor
// at the plain points: 3 foods worth 30 points in all with factor 0.5 give 45 × 0.5 = 22 above a
// level score of 200, so 222.
int Bite::shownScore(int levelScore, float chainFactor) const {
    // The product of points and count is formed in integers before the factor applies.
    const int product = points_ * count_;
    return static_cast<int>(static_cast<float>(product) * chainFactor + static_cast<float>(levelScore));
}

int Bite::scoreGain(float chainFactor, bool hurried, bool autoFeed) const {
    int gain = static_cast<int>(static_cast<float>(points_) * chainFactor * static_cast<float>(count_));
    if (gain < points_) gain = points_;
    if (hurried || autoFeed) gain *= 2;
    return gain;
}

int Bite::awardGain(float chainFactor, bool hurried, bool autoFeed) const {
    int gain = static_cast<int>(static_cast<float>(count_) * chainFactor * static_cast<float>(points_));
    if (gain < points_) gain = points_;
    if (hurried) gain *= 2;
    if (autoFeed) gain *= 3;
    return gain;
}

// Formed in 64 bits so ten times a large gain cannot overflow before the division. A gain of 135
// on 90 points gives 15 tenths (1.5). A bite with no points gives 0 rather than dividing by zero.
int Bite::earnedTenths(int gain) const {
    if (points_ <= 0) return 0;
    return static_cast<int>(10 * static_cast<int64_t>(gain) / points_);
}

int chooseBonus(const LevelRecord& level, int gain, const BonusFlags& busy, const BonusFlags& inForce) {
    int chosen = -1;
    if (level.getLevelScore() >= level.getWinScore()) {
        chosen = kGoalBonus;
    } else {
        // Walks from the goal slot down, so the dearest affordable slot wins. A cost of -1 marks a
        // slot the level does not offer.
        for (int i = kGoalBonus; i >= 0 && chosen < 0; --i) {
            const int cost = level.getBonusCost(i);
            if (cost != -1 && cost <= gain && !busy[i]) chosen = i;
        }
    }
    // With the goal reached, a goal star already busy or in force offers nothing. No other slot is
    // tried then.
    if (chosen < 0 || busy[chosen] || inForce[chosen]) return -1;
    return chosen;
}

int scoreAfterCatch(int levelScore, int chomperPoints) { return std::max(levelScore - chomperPoints, 0); }
