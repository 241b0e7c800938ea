// The play screen's scoring: bites, bonus awards, the chomper's catch, the level's end, progress
// and the game's messages.
#include <cmath>

#include "engine/Engine.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "game/app/GameShared.h"
#include "game/board/BoardProjection.h"
#include "game/level/Progress.h"
#include "game/play/GameMessages.h"
#include "game/play/GameScreen.h"
#include "game/screens/ScoreboardScreen.h"

namespace {
constexpr float kCatchDistance = 30.0f;
constexpr int kCatchDraws = kBoardCells;
constexpr int kCatchMinCells = 5;
constexpr int kPlainCost = 10;
constexpr int kBannerBite = 5;
}  // namespace

void GameScreen::eatAt(Cell cell, Creature& eater) {
    const bool byPlayer = &eater == player_;
    for (auto& food : food_) {
        if (!(food->getCell() == cell) || !food->canBeEaten()) continue;
        preview_.getGrid().setCellCost(cell.x, cell.y, kPlainCost);
        player_->getGrid().setCellCost(cell.x, cell.y, kPlainCost);
        food->hide();
        if (!byPlayer) {
            if (chomperMealGrowsBack()) board_.spawnFood();
            continue;
        }
        // The popup says what this food adds to the walk's pay, so the popups of a walk add up to
        // what its end scores. A fed bite is paid at the plain rate once the frenzy is over.
        const float factor = level_.getChainFactor();
        const int before = bite_.scoreGain(factor, player_->isHurried(), false);
        bite_.eat(food->getPoints());
        food->showPoints(bite_.scoreGain(factor, player_->isHurried(), false) - before);
        emitStars(cell, food->getColorR(), food->getColorG(), food->getColorB(), 20);
        level_.setShownScore(bite_.shownScore(level_.getLevelScore(), level_.getChainFactor()));
        playBoardSound(kSndGlorperEat1 + random_->next() % 3);
        awardBonus();
        board_.spawnFood();
    }
    for (int i = 0; i < kBonusSlots; ++i) {
        BonusItem* bonus = bonuses_[static_cast<size_t>(i)].get();
        if (!bonus || !bonus->isVisible() || !(bonus->getCell() == cell)) continue;
        if (&eater == chomper_.get() && i == kGoalBonus) continue;
        emitStars(cell, 1.0f, 1.0f, 1.0f, 20);
        preview_.getGrid().setCellCost(cell.x, cell.y, kPlainCost);
        player_->getGrid().setCellCost(cell.x, cell.y, kPlainCost);
        chomper_->getGrid().setCellCost(cell.x, cell.y, kPlainCost);
        activateBonus(i, eater);
        bonus->hide();
        if (&eater == chomper_.get()) showTip(kTipChomperTookBonus);
    }
    board_.refreshPathCosts();
}

bool GameScreen::chomperMealGrowsBack() const {
    if (!level_.isTimed()) return true;
    // Below half of the food the level starts with the chomper's meals grow back: a player at
    // any pace finds chains to plan on the board until the clock runs out.
    int left = 0;
    for (const auto& food : food_) left += food->isVisible() ? 1 : 0;
    return 2 * left < level_.getFoodCount();
}

void GameScreen::scoreBite() {
    const int count = bite_.getCount();
    foodsEaten_ += count;
    const int gain = bite_.scoreGain(level_.getChainFactor(), player_->isHurried(), player_->isAutoFeed());
    level_.setLevelScore(level_.getLevelScore() + gain);
    level_.setShownScore(level_.getLevelScore());
    totalScore_ += gain;
    // The walk's end may bring a tip that holds the rules step before it shows the score, while
    // the meter already shows the walk's points: the score shows them at once too.
    showTotalScore();
    if (gain != 0 && !player_->isAutoFeed() && count >= kBannerBite) {
        static constexpr int kCheers[4] = {kSndTasty, kSndMmm, kSndYummy, kSndYumm};
        playBoardSound(kCheers[random_->next() % 4]);
    }
    if (bite_.earnsBanner()) {
        // The banner gives what the walk earned against its foods eaten one at a time.
        const int tenths = bite_.earnedTenths(gain);
        FixedString banner;
        if (tenths % 10 == 0) banner.format("%dX MULTIGLORP!", tenths / 10);
        else banner.format("%d.%dX MULTIGLORP!", tenths / 10, tenths % 10);
        showBanner(banner);
        showTip(kTipMultiglorp);
    }
    bite_.clear();
}

void GameScreen::awardBonus() {
    const int gain = bite_.awardGain(level_.getChainFactor(), player_->isHurried(), player_->isAutoFeed());
    BonusFlags busy{};
    for (int i = 0; i < kBonusSlots; ++i) {
        const BonusItem* bonus = bonuses_[static_cast<size_t>(i)].get();
        busy[static_cast<size_t>(i)] = bonus && bonus->isBusy();
    }
    BonusFlags inForce{};
    inForce[0] = player_->isHurried();
    inForce[2] = chomper_->isFrozen();
    inForce[6] = player_->isAutoFeed();
    const int i = chooseBonus(level_, gain, busy, inForce);
    if (i < 0) return;
    BonusItem* bonus = bonuses_[static_cast<size_t>(i)].get();
    Cell cell;
    // The goal star, which ends the level, is never placed where a meter would hide part of it.
    const bool placed = i == kGoalBonus ? board_.randomStarCell(cell) : board_.randomFreeCell(cell);
    if (bonus && placed && !bonus->isVisible()) {
        bonus->setCell(cell);
        bonus->show();
        playSound(kSndBonusAppear);
    }
    showTip(i == kGoalBonus ? kTipGoal : kTipFirstBonus + i);
}

void GameScreen::onCreatureArrived(bool isPlayer) {
    if (!isPlayer || player_->isAutoFeed()) return;
    scoreBite();
    awardBonus();
    engine_.shapeSetVisible(goalMarker_, 0.0f);
}

void GameScreen::checkCatch() {
    if (player_->isWarping() || chomper_->isWarping()) return;
    if (player_->isAutoFeed() || player_->isHurried() || player_->isFrozen() || chomper_->isFrozen()) return;
    if (effectsHoldPlay()) return;
    const ScreenPoint po = player_->getWalkOffset();
    const ScreenPoint co = chomper_->getWalkOffset();
    const ScreenPoint pc = cellScreenPoint(player_->getCell());
    const ScreenPoint cc = cellScreenPoint(chomper_->getCell());
    if (pointDistance({pc.x + po.x, pc.y + po.y}, {cc.x + co.x, cc.y + co.y}) > kCatchDistance) return;

    Cell landing = player_->getCell();
    for (int draw = 0; draw < kCatchDraws; ++draw) {
        Cell cell;
        cell.x = random_->next() % kBoardSize;
        cell.y = random_->next() % kBoardSize;
        if (board_.tileAt(cell)) continue;
        landing = cell;
        if (Board::cellDistance(cell, chomper_->getCell()) >= kCatchMinCells) break;
    }
    emitStars(player_->getCell(), 1.0f, 1.0f, 1.0f, 50);
    player_->setResumeAfterWarp(true);
    player_->startWarp(landing);
    chomper_->wander();
    board_.playBoardSound(player_->getOuchSound());
    level_.setLevelScore(scoreAfterCatch(level_.getLevelScore(), level_.getChomperPoints()));
    level_.setShownScore(level_.getLevelScore());
    bite_.clear();
    if (chomper_->isBoosted()) expireBonuses();
    showTip(kTipCaught);
}

void GameScreen::showBanner(const FixedString& text) {
    engine_.textSetText(chainText_, text);
    engine_.nodePlayAnim(chainText_, chainTextSlide_);
    engine_.nodePlayAnim(chainBar_, chainBarPulse_);
}

void GameScreen::endLevel() {
    if (tips_.isActive()) {
        engine_.postMessage(kMsgEndLevel, 0, 1.0f);
        return;
    }
    engine_.nodePlayAnim(root_, shared_.fadeOut());
    const int timeBonus = level_.timeBonusPoints();
    const int chainBonus = level_.chainBonusPoints(foodsEaten_);
    totalScore_ += timeBonus + chainBonus;
    if (ScoreboardScreen* scoreboard = shared_.scoreboard()) {
        scoreboard->showTimeBonus(level_.isTimed());
        scoreboard->setTimeBonus(timeBonus);
        scoreboard->setChainBonus(chainBonus);
        scoreboard->setTotal(totalScore_);
        scoreboard->setLevelLabel(levelNumber_);
    }
}

// --- level end and progress ---

void GameScreen::timeUp() {
    levelEnding_ = true;
    if (engine_.nodeIsAnimated(root_)) {
        levelRunning_ = false;
        return;
    }
    pause();
    popRemainingFood();
    if (shared_.scoreboard()) shared_.scoreboard()->setMode(static_cast<int>(LevelResult::TimeUp));
    recordTimeUp(engine_, level_);
    levelRunning_ = false;
}

void GameScreen::popRemainingFood() { ::popRemainingFood(engine_, board_.getFoodItems()); }

void GameScreen::takeGoal(Creature& taker) {
    // The walk ends on the star: what it ate on the way is scored, as any walk's end scores it;
    // the level's end leaves no later walk end to do it.
    if (&taker == player_) scoreBite();
    engine_.soundStop(sounds_[kSndChomperLoop]);
    expireBonuses();
    effects_.sparkleAt(&taker);
    bonuses_[kGoalBonus]->startEffect();
    levelComplete_ = true;
    levelEnding_ = true;
    if (resultOfGoal(engine_, level_) == LevelResult::GameWon) winGame();
    else winLevel();
}

void GameScreen::winLevel() {
    if (effectsHoldPlay()) return;
    recordLevelWon(engine_, level_);
    clearCreatureFlags();
    player_->stop();
    effects_.startLevelExit();
    if (shared_.scoreboard()) shared_.scoreboard()->setMode(static_cast<int>(LevelResult::LevelWon));
    for (auto& bonus : bonuses_)
        if (bonus) bonus->hide();
}

void GameScreen::winGame() {
    if (!effectsHoldPlay()) {
        recordLevelWon(engine_, level_);
        clearCreatureFlags();
        player_->stop();
        chomper_->stop();
        effects_.startLevelExit();
        if (shared_.scoreboard()) shared_.scoreboard()->setMode(static_cast<int>(LevelResult::GameWon));
        for (auto& bonus : bonuses_)
            if (bonus) bonus->hide();
    }
    levelRunning_ = false;
}

void GameScreen::recordProgress() {
    tips_.saveUsed();
    // A run in which no level was set up has nothing new to say about the player's progress: the
    // saved level and mode stay as they were read.
    if (levelSetUp_) recordProgressOnExit(engine_, level_, levelComplete_);
}

void GameScreen::saveProgress() {
    recordProgress();
    releaseLevelObjects();
}

void GameScreen::releaseLevelObjects() {
    if (!chomper_) return;
    engine_.releaseEmitter(starEmitter_);
    starEmitter_ = nullptr;
    timeMeter_.release();
    preview_.release();
    resetLevel();
    for (auto& food : food_) food->unload();
    food_.clear();
    for (auto& bonus : bonuses_) {
        if (bonus) bonus->unload();
        bonus.reset();
    }
    chomper_->unload();
    male_.unload();
    female_.unload();
    chomper_.reset();
    player_ = nullptr;
    effects_.releaseTrails();
}

// --- messages ---

void GameScreen::onMessage(int id, int param) {
    switch (id) {
        case kMsgSpawnFood: board_.spawnFood(); break;
        case kMsgCreatureArrived: onCreatureArrived(param != 0); break;
        case kMsgCreatureStep: break;
        case kMsgPopFood: popFood(param); break;
        case kMsgEndLevel: endLevel(); break;
        case kMsgChomperBounce: chomperBounce(); break;
        case kMsgEffectDone: effectDone(param); break;
        default: effects_.onMessage(id, param); break;
    }
}

void GameScreen::popFood(int index) {
    if (index < 0 || index >= static_cast<int>(food_.size())) return;
    FoodItem& food = *food_[static_cast<size_t>(index)];
    emitStars(food.getCell(), food.getColorR(), food.getColorG(), food.getColorB(), 30);
    playSound(kSndFoodPop);
    food.hide();
}

void GameScreen::chomperBounce() {
    showTip(kTipChomperLeap);
    playSound(kSndChomperBounce);
}

void GameScreen::effectDone(int kind) {
    if (kind == 8) engine_.sendMessage(kMsgEndLevel, 0);
}
