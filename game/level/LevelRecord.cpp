// Filling a level's record from its file or from the random mode's scaled settings.
#include "game/level/LevelRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "game/board/RandomSource.h"

namespace {

FixedString keyOf(const char* fmt, int a) {
    FixedString key;
    key.format(fmt, a);
    return key;
}

FixedString keyOf(const char* fmt, int a, int b) {
    FixedString key;
    key.format(fmt, a, b);
    return key;
}

// Delta x f + Base of the settings named by key with "Base" and "Delta" appended.
float scaled(Engine& engine, const char* key, float f) {
    char base[96];
    char delta[96];
    std::snprintf(base, sizeof base, "%sBase", key);
    std::snprintf(delta, sizeof delta, "%sDelta", key);
    return engine.getVarFloat(FixedString(delta)) * f + engine.getVarFloat(FixedString(base));
}

// "r g b" with components 0..255; text that does not give three numbers leaves black, so a
// damaged setting never paints with whatever the record held before.
std::array<float, 3> parseColour(FixedString text) {
    int rgb[3] = {0, 0, 0};
    if (std::sscanf(text.toNarrow(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]) != 3) rgb[0] = rgb[1] = rgb[2] = 0;
    std::array<float, 3> out{};
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(std::clamp(rgb[i], 0, 255)) * (1.0f / 255.0f);
    return out;
}

// A figure the settings scale, as a whole number: settings are edited by hand, and a value past
// the int range (or no number at all) must not make the level's arithmetic undefined.
int heldInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int heldInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Start cells lie on the 9 x 9 board.
constexpr int kLastColumn = 8;
// A chain factor multiplies every bite; past this the scores only reach the int range's end.
constexpr float kMaxChainFactor = 100.0f;

void holdIntTo(const char* level, const char* key, int& value, int lowest, int highest) {
    const int held = std::clamp(value, lowest, highest);
    if (held == value) return;
    reportProblem("Level %s: %s=%d is outside %d to %d; %d is used.", level, key, value, lowest, highest, held);
    value = held;
}

// Not a number gives `fallback`; an infinity or a figure past the ends is held at the end it passes.
void holdFloatTo(const char* level, const char* key, float& value, float lowest, float highest, float fallback) {
    const float held = std::isnan(value) ? fallback : std::clamp(value, lowest, highest);
    if (held == value) return;
    reportProblem("Level %s: %s=%g is outside %g to %g; %g is used.", level, key, static_cast<double>(value),
                  static_cast<double>(lowest), static_cast<double>(highest), static_cast<double>(held));
    value = held;
}

}  // namespace

int retryAsk(int winScore, int step, int retries) {
    int64_t ask = winScore;
    if (step >= 0 || retries <= 0)
        return std::max(heldInt(ask + static_cast<int64_t>(step) * static_cast<int64_t>(retries)), 0);
    // Each retry must ask less than the attempt before and still ask something, however many
    // retries the player takes: the level's step is taken while it is at most a quarter of the
    // attempt before's ask, then a quarter of the ask each time, down to a single point.
    if (ask <= 0) return 0;
    const int64_t cut = -static_cast<int64_t>(step);
    int64_t left = retries;
    if (ask >= 4 * cut) {
        const int64_t whole = std::min(left, (ask - 4 * cut) / cut + 1);
        ask -= whole * cut;
        left -= whole;
    }
    for (; left > 0 && ask > 1; --left) ask -= std::max<int64_t>(ask / 4, 1);
    return heldInt(ask);
}

LevelRecord::LevelRecord(Engine& engine, RandomSource& random) : engine_(engine), random_(random) {
    generateRandomLevel(1);
    challengeCount_ = 0;
}

void LevelRecord::loadLevelConfig(int n, bool tutorial) {
    ConfigStore* config = engine_.loadConfig(keyOf(tutorial ? "tutorial%d" : "map%d", n));
    Engine& e = engine_;
    foodCount_ = e.configGetInt(config, "foodCount");
    winScore_ = e.configGetInt(config, "winScore");
    initTime_ = e.configGetFloat(config, "initTime");
    glorperCount_ = e.configGetInt(config, "glorperCount");
    chomperPoints_ = e.configGetInt(config, "chomperPoints");
    chomperSpeedMin_ = e.configGetFloat(config, "chomperSpeedMin");
    chomperSpeedMax_ = e.configGetFloat(config, "chomperSpeedMax");
    chomperSmart_ = e.configGetInt(config, "chomperSmart");
    chomperStartX_ = e.configGetInt(config, "chomperStartX");
    chomperStartY_ = e.configGetInt(config, "chomperStartY");
    glorperStartX_ = e.configGetInt(config, "glorperStartX");
    glorperStartY_ = e.configGetInt(config, "glorperStartY");
    chainFactor_ = e.configGetFloat(config, "chainFactor");
    foodTime_ = e.configGetFloat(config, "foodTime");
    if (foodTime_ <= 0.0f) foodTime_ = 20.0f;
    timeBonus_ = e.configGetInt(config, "timeBonus");
    chainBonus_ = e.configGetInt(config, "chainBonus");
    for (int i = 0; i < kMaxFoodKinds; ++i) foodAllowed_[i] = e.configGetBool(config, keyOf("food%d", i));
    for (int i = 0; i < kBonusSlots; ++i) bonusCost_[i] = e.configGetInt(config, keyOf("bonus%d", i));
    bonusCost_[kGoalBonus] = kUnreachableCost;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            FixedString text = e.configGetString(config, keyOf("space_%d_%d", x, y));
            // A cell the file leaves out reads as empty text: the same empty cell as "null".
            space_[9 * x + y] = text.empty() ? FixedString("null") : text;
        }
    const int g = e.configGetInt(config, "color");
    timeChallengeDelta_ = e.configGetFloat(config, "timeChallengeDelta");
    scoreChallengeDelta_ = e.configGetInt(config, "scoreChallengeDelta");
    readGradient(g);
    holdFileFigures(keyOf(tutorial ? "tutorial%d" : "map%d", n).toNarrow());
    // Missing or zero time means untimed, not a level lost before it starts.
    if (initTime_ <= 0.0f) initTime_ = kUntimed;
    applyChallenge();
    if (config) e.releaseConfig(config);
    tutorial_ = tutorial;
    startFresh(n);
}

void LevelRecord::generateRandomLevel(int n) {
    Engine& e = engine_;
    const float f = static_cast<float>(static_cast<int64_t>(n) - 1);
    wallCount_ = std::clamp(heldInt(scaled(e, "wall", f)), 0, kMaxRandomWalls);
    foodCount_ = std::clamp(heldInt(scaled(e, "food", f)), 0, kMaxRandomFoods);
    const int minFood = heldInt(scaled(e, "minFood", f));
    const int maxFood = heldInt(scaled(e, "maxFood", f));
    for (int i = 0; i < kMaxFoodKinds; ++i) foodAllowed_[i] = minFood <= i && i <= maxFood;
    winScore_ = heldInt(scaled(e, "score", f));
    initTime_ = scaled(e, "time", f);
    chainFactor_ = std::max(scaled(e, "chainFactor", f), 0.0f);
    chomperPoints_ = heldInt(scaled(e, "chomperPoints", f));
    chomperSpeedMin_ = scaled(e, "chomperSpeedMin", f);
    chomperSpeedMax_ = scaled(e, "chomperSpeedMax", f);
    chainBonus_ = heldInt(scaled(e, "chainBonus", f));
    timeBonus_ = heldInt(scaled(e, "timeBonus", f));
    foodTime_ = 20.0f;
    glorperCount_ = 4;
    int k = 0;
    for (int slot = 0; slot < kBonusSlots; ++slot) {
        if (random_.next() % 2 != 0) {
            char key[32];
            std::snprintf(key, sizeof key, "bonus%dCost", k);
            bonusCost_[slot] = heldInt(scaled(e, key, f));
            ++k;
        } else {
            bonusCost_[slot] = kUnreachableCost;
        }
    }
    const int gradients = e.getVarInt("gradientCount");
    readGradient(gradients > 0 ? random_.next() % gradients : 0);
    timeChallengeDelta_ = 5.0f;
    scoreChallengeDelta_ = -1000;
    if (initTime_ <= 0.0f) initTime_ = kUntimed;
    applyChallenge();
    tutorial_ = false;
    startFresh(n);
    chomperSmart_ = n >= 5 ? 1 : 0;
    for (FixedString& text : space_) text = FixedString("null");
}

void LevelRecord::holdFileFigures(const char* level) {
    holdIntTo(level, "glorperStartX", glorperStartX_, 0, kLastColumn);
    holdIntTo(level, "glorperStartY", glorperStartY_, 0, kLastColumn);
    holdIntTo(level, "chomperStartX", chomperStartX_, 0, kLastColumn);
    holdIntTo(level, "chomperStartY", chomperStartY_, 0, kLastColumn);
    holdIntTo(level, "foodCount", foodCount_, 0, kBoardCells);
    // Zero asks no score (the level is won at the first bite); below that means nothing more.
    holdIntTo(level, "winScore", winScore_, 0, INT_MAX);
    holdIntTo(level, "chomperPoints", chomperPoints_, 0, INT_MAX);
    // A time that is no number, or never ends, is no clock: the level is untimed, as with no time.
    if (!std::isfinite(initTime_)) {
        reportProblem("Level %s: initTime=%g is not a finite time; the level is untimed.", level,
                      static_cast<double>(initTime_));
        initTime_ = kUntimed;
    }
    const float kLongest = 1.0e6f;  // seconds: longer than any sitting
    if (std::isnan(foodTime_) || foodTime_ > kLongest) holdFloatTo(level, "foodTime", foodTime_, 0.0f, kLongest, 20.0f);
    holdFloatTo(level, "chainFactor", chainFactor_, 0.0f, kMaxChainFactor, 1.0f);
    holdFloatTo(level, "chomperSpeedMin", chomperSpeedMin_, 0.0f, kLongest, 0.0f);
    holdFloatTo(level, "chomperSpeedMax", chomperSpeedMax_, 0.0f, kLongest, 0.0f);
    holdFloatTo(level, "timeChallengeDelta", timeChallengeDelta_, -kLongest, kLongest, 0.0f);
}

void LevelRecord::readGradient(int g) {
    gradientStart_ = parseColour(engine_.getVarString(keyOf("gradient%dStart", g)));
    gradientEnd_ = parseColour(engine_.getVarString(keyOf("gradient%dEnd", g)));
}

void LevelRecord::applyChallenge() {
    winScore_ = retryAsk(winScore_, scoreChallengeDelta_, challengeCount_);
    // A retry makes a timed level longer; an untimed level stays untimed.
    if (isTimed()) initTime_ += timeChallengeDelta_ * static_cast<float>(challengeCount_);
}

void LevelRecord::startFresh(int n) {
    level_ = n;
    timeLeft_ = initTime_;
    levelScore_ = 0;
    shownScore_ = 0;
}

float LevelRecord::scoreFraction(int score) const {
    if (winScore_ <= 0) return 1.0f;
    return std::clamp(static_cast<float>(score) / static_cast<float>(winScore_), 0.0f, 1.0f);
}

float LevelRecord::timeFraction() const {
    if (!isTimed()) return 1.0f;
    return std::clamp(timeLeft_ / initTime_, 0.0f, 1.0f);
}

int LevelRecord::timeBonusPoints() const {
    if (!isTimed() || timeLeft_ <= 0.0f) return 0;
    return heldInt(static_cast<double>(timeBonus_) * std::trunc(static_cast<double>(timeLeft_)));
}

int LevelRecord::chainBonusPoints(int foodsEaten) const {
    return heldInt(static_cast<int64_t>(chainBonus_) * static_cast<int64_t>(foodsEaten));
}
