// The play screen's scene, its per-frame animation, its fixed-step rules and its input.
#include "game/play/GameScreen.h"

#include <algorithm>
#include <cstring>

#include "engine/Engine.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "engine/widgets/Button.h"
#include "game/app/GameShared.h"
#include "game/board/BoardProjection.h"
#include "game/level/Progress.h"
#include "game/play/GameMessages.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/ScoreboardScreen.h"

namespace {

// The order gives each sound its index in sounds_, which load fills in this order. The kSnd
// constants index that array, and playSetSound matches these same names.
constexpr const char* kSoundNames[kPlaySoundCount] = {
    "belch",        "bonus_appear", "burger_blast",   "button_down",  "button_up",    "celebrate",
    "chomper_bounce", "chomper_loop", "feeding_frenzy", "female_ouch",  "food_pop",     "frozen_foe",
    "male_ouch",    "mmm",          "glorper_eat1",   "glorper_eat2", "glorper_eat3", "glorper_oof",
    "pizza_party",  "speedy_shoes", "speedy_start",   "tasty",        "turkey_time",  "water_loop",
    "water_walls",  "yumm",         "yummy",
};

// At most one food item per board cell.
constexpr int kFoodItems = kBoardCells;
constexpr int kEscape = 27;
// Seconds left when the hurried music takes over.
constexpr float kFranticSeconds = 11.0f;

}  // namespace

// random_ falls back to the screen's own generator when none is given. Members below take
// *random_, so random_ must be declared before them in the class to be set first.
GameScreen::GameScreen(Engine& engine, GameShared& shared, RandomSource* random)
    : engine_(engine),
      shared_(shared),
      random_(random ? random : &engineRandom_),
      male_(engine, *this),
      female_(engine, *this),
      preview_(engine),
      level_(engine, *random_),
      board_(engine, *random_),
      tileBoard_(engine, board_),
      foodTypes_(engine),
      timeMeter_(engine),
      scoreMeter_(engine),
      talker_(engine),
      tips_(engine),
      effects_(engine, *this, *random_) {}

GameScreen::~GameScreen() = default;

void GameScreen::load() {
    root_ = engine_.createShape();
    engine_.sceneSetRoot(root_);
    grid_ = engine_.loadSprite(FixedString("grid"));
    boardBackground_ = engine_.createSprite();
    engine_.spriteCopy(shared_.background(), boardBackground_, true);

    male_.load(FixedString("glorper_male"));
    female_.load(FixedString("glorper_male"));
    player_ = &male_;
    chomper_ = std::make_unique<Chomper>(engine_, *this, *random_);
    chomper_->load(FixedString("chomper"));
    chomper_->setPrey(player_);

    // Each name's sound lands at its own index, so sounds_ lines up with kSoundNames.
    for (int i = 0; i < kPlaySoundCount; ++i) sounds_[static_cast<size_t>(i)] = engine_.loadSound(FixedString(kSoundNames[i]));
    preview_.load();
    // The saved settings must exist, held to their ranges, before the "level" read at the end of
    // load.
    setDefaultSettings(engine_);
    foodTypes_.loadFoodTypes();
    // The pool stops at the first food that cannot be created, so food_ may hold fewer than
    // kFoodItems. food_ owns each item; the board keeps only the raw pointer.
    for (int i = 0; i < kFoodItems; ++i) {
        auto food = std::make_unique<FoodItem>(engine_, *random_, foodTypes_);
        if (!food->create()) break;
        food->hide();
        board_.addFoodItem(food.get());
        food_.push_back(std::move(food));
    }
    loadBonuses();
    loadSongs();
    talker_.load();
    effects_.load();

    engine_.sceneSetRoot(root_);
    tips_.load();
    tips_.setTalkerFrame(0);

    timeMeter_.load("time_base", "time_meter", "time_marker", false);
    scoreMeter_.load("score_base", "score_meter", "score_marker", true);
    timeMeter_.setFillColour(1.0f, 0.0f, 0.0f);
    timeMeter_.setBandColour(1.0f, 0.0f, 0.0f);
    scoreMeter_.setFillColour(0.2f, 0.2f, 1.0f);
    scoreMeter_.setBandColour(1.0f, 1.0f, 0.0f);
    // Needs the bonuses and both meters loaded first: it measures the star sprite against the
    // meters' base sprites.
    markStarCellsUnderMeters();

    starEmitter_ = engine_.loadEmitter(FixedString("star_emitter"));
    chainText_ = engine_.loadText(FixedString("chain_text"));
    chainTextSlide_ = engine_.loadAnim(FixedString("chain_text_slide"));
    chainBar_ = engine_.loadSprite(FixedString("chain_bar"));
    chainBarPulse_ = engine_.loadAnim(FixedString("chain_bar_pulse"));
    scoreText_ = engine_.loadText(FixedString("score_text"));
    scoreBar_ = engine_.loadSprite(FixedString("score_bar"));
    menuButton_ = engine_.loadButton(FixedString("menu_button"));
    musicButton_ = engine_.loadButton(FixedString("music_button"));
    goalMarker_ = engine_.loadSprite(FixedString("goal_marker"));
    // Hidden until a click sets a walk target.
    engine_.shapeSetVisible(goalMarker_, 0.0f);

    // The board keeps pointers to these members, so they stay valid only as long as this screen
    // lives.
    board_.setPlayer(player_);
    board_.setChomper(chomper_.get());
    board_.setPreviewGrid(&preview_.getGrid());
    board_.setFoodTypes(&foodTypes_);
    board_.setFoodAllowance(&level_.getFoodAllowed());
    levelNumber_ = engine_.getVarInt(FixedString("level"));
}

// Play stays paused until the fade-in ends: onAnimFinished resumes it unless the talker is up. The
// chomper loop starts silent, and updateRules sets its volume by distance each step.
void GameScreen::activate() {
    engine_.setListener(this);
    engine_.sceneSetRoot(root_);
    engine_.nodePlayAnim(root_, shared_.fadeIn());
    pause();
    Sound* loop = sounds_[kSndChomperLoop];
    engine_.soundSetLooping(loop, true);
    engine_.soundSetVolume(loop, 0.0f);
    engine_.soundPlay(loop);
    chomper_->show();
    applyBackground();
}

// An odd draw picks the male, an even one the female. The talker frame follows the choice, and the
// chomper and the board are pointed at the new player.
void GameScreen::choosePlayer() {
    male_.hide();
    female_.hide();
    if (random_->next() % 2 == 1) {
        player_ = &male_;
        tips_.setTalkerFrame(1);
    } else {
        player_ = &female_;
        tips_.setTalkerFrame(0);
    }
    male_.tick();
    female_.tick();
    player_->show();
    chomper_->setPrey(player_);
    board_.setPlayer(player_);
}

// Bakes the gradient background and the grid into boardBackground_ in one composite. It then hides
// the two sources, so only the baked sprite draws. It must run again whenever the level's gradient
// changes.
void GameScreen::applyBackground() {
    const auto& start = level_.getGradientStart();
    const auto& end = level_.getGradientEnd();
    engine_.setGradientStart(start[0], start[1], start[2], 1.0f);
    engine_.setGradientEnd(end[0], end[1], end[2], 1.0f);
    engine_.shapeSetBlendFunc(grid_, 21);
    Sprite* background = shared_.background();
    engine_.shapeSetVisible(background, 1.0f);
    engine_.shapeSetVisible(grid_, 1.0f);
    engine_.shapeSetVisible(boardBackground_, 1.0f);
    engine_.concatenate();
    engine_.composite(background, boardBackground_);
    engine_.composite(grid_, boardBackground_);
    engine_.shapeSetVisible(grid_, 0.0f);
    engine_.shapeSetVisible(background, 0.0f);
}

// Returns every creature, meter, item and flag to a blank level. The score meter is emptied and
// the time meter filled.
void GameScreen::resetLevel() {
    engine_.shapeSetVisible(goalMarker_, 0.0f);
    for (Creature* creature : {static_cast<Creature*>(chomper_.get()), static_cast<Creature*>(player_)}) {
        creature->stop();
        creature->clearRoute();
        creature->hide();
    }
    male_.hideTrail();
    female_.hideTrail();
    clearCreatureFlags();
    scoreMeter_.setTarget(0.0f);
    scoreMeter_.setLevel(0.0f);
    timeMeter_.setTarget(1.0f);
    timeMeter_.setLevel(1.0f);
    effects_.reset();
    bite_.clear();
    foodsEaten_ = 0;
    tipPacing_.reset();
    tileBoard_.clear();
    for (auto& food : food_) {
        food->hide();
        food->glowOff();
    }
    for (auto& bonus : bonuses_)
        if (bonus) {
            bonus->hide();
            bonus->endEffect();
        }
    levelComplete_ = false;
    levelEnding_ = false;
}

// A warping creature is left where it is. Creatures draw at depth -2 and their shadows at 0.
void GameScreen::placeCreature(Creature& creature) {
    if (creature.isWarping()) return;
    const ScreenPoint offset = creature.getWalkOffset();
    moveSpriteToCell(engine_, creature.getCell(), creature.getSprite(), offset.x, offset.y, -2.0f);
    if (creature.getShadow()) moveSpriteToCell(engine_, creature.getCell(), creature.getShadow(), offset.x, offset.y, 0.0f);
}

// The shadow slides with the item's height: at height 10 it sits 3 left and 6 up of the cell.
void GameScreen::placeItem(Entity& item, Sprite* sprite, Sprite* shadow, float height) {
    moveSpriteToCell(engine_, item.getCell(), sprite, 0.0f, height, -1.0f);
    if (shadow) moveSpriteToCell(engine_, item.getCell(), shadow, -0.3f * height, -0.6f * height, 0.0f);
}

// Runs every frame, even while paused, so sprites stay placed. Only creature animation stops while
// paused, and the chomper's also once the level is complete.
void GameScreen::animate() {
    timeMeter_.update();
    scoreMeter_.update();
    if (!paused_) {
        player_->animate();
        if (!levelComplete_) chomper_->animate();
    }
    placeCreature(*player_);
    placeCreature(*chomper_);
    for (const auto& tile : tileBoard_.getTiles()) moveSpriteToCell(engine_, tile->getCell(), tile->getSprite(), 0.0f, 0.0f, -1.0f);
    for (auto& bonus : bonuses_) {
        if (!bonus) continue;
        bonus->animate();
        if (bonus->isVisible()) placeItem(*bonus, bonus->getSprite(), bonus->getShadow(), bonus->getBob());
    }
    for (auto& food : food_) {
        if (!food->isVisible()) continue;
        food->animate();
        placeItem(*food, food->getSprite(), food->getShadow(), 0.0f);
    }
    effects_.update();
}

// Marks the cells where the goal star, at any point of its bob, would overlap a meter's base
// sprite. Indices run x * kBoardSize + y. With no star sprite no cell is marked.
std::array<bool, kBoardCells> starCellsUnderMeters(Engine& engine, Sprite* star, const MeterBar* const* meters, int meterCount) {
    std::array<bool, kBoardCells> hidden{};
    if (!star) return hidden;
    const float width = engine.spriteGetWidth(star);
    const float height = engine.spriteGetHeight(star);
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            // The star as it bobs: from its highest place to its lowest.
            const SpritePlacement at = placeSprite(engine, {x, y}, star);
            const float left = at.x;
            const float top = at.y + BonusItem::kBobCentre - BonusItem::kBobReach;
            const float right = at.x + width;
            const float bottom = at.y + BonusItem::kBobCentre + BonusItem::kBobReach + height;
            for (int m = 0; m < meterCount; ++m) {
                Sprite* base = meters[m]->getBase();
                if (!base) continue;
                const float mx = engine.shapeGetPosX(base);
                const float my = engine.shapeGetPosY(base);
                const float mw = engine.spriteGetWidth(base);
                const float mh = engine.spriteGetHeight(base);
                // Strict comparisons: a star box that only touches a meter's edge does not hide
                // the cell.
                if (left < mx + mw && mx < right && top < my + mh && my < bottom)
                    hidden[static_cast<size_t>(x * kBoardSize + y)] = true;
            }
        }
    return hidden;
}

void GameScreen::markStarCellsUnderMeters() {
    const MeterBar* meters[] = {&scoreMeter_, &timeMeter_};
    BonusItem* star = bonuses_[kGoalBonus].get();
    board_.setStarHidden(starCellsUnderMeters(engine_, star ? star->getSprite() : nullptr, meters, 2));
}

void GameScreen::showTotalScore() {
    FixedString score;
    score.format("%d", totalScore_);
    engine_.textSetText(scoreText_, score);
}

void GameScreen::showTip(int n) {
    if (tutorialLevel_ || tips_.isUsed(n)) return;
    if (!tipPacing_.mayShow() || tips_.isActive()) {
        tipPacing_.wait(n);
        return;
    }
    if (!tips_.showTip(n)) return;
    tipPacing_.shown();
    pause();
}

// Decides whether a waiting or asked-for tip still fits the play. Tips not listed always fit.
bool GameScreen::tipHolds(int n) const {
    switch (n) {
    case kTipHalfway:
        // Half the ask, and the meter not yet full: "filling up" is over once it is. The meter
        // shows this level's score: the game's running total, carried from the levels before,
        // would open the tip over an empty meter.
        return level_.getLevelScore() >= level_.getWinScore() / 2 && level_.getLevelScore() < level_.getWinScore();
    case kTipMinuteLeft:
    case kTipTwentySeconds: return level_.isTimed() && level_.getTimeLeft() > 0.0f;
    case kTipGoal: return bonuses_[kGoalBonus] && bonuses_[kGoalBonus]->isVisible();
    default: return true;
    }
}

// The fixed-step rule update. Leaving for the menu ends the step at once, and clickTaken_ is
// cleared so one new click per step is taken.
void GameScreen::updateRules() {
    if (leaveWhileAway()) return;
    clickTaken_ = false;
    const int levelScore = level_.getLevelScore();
    scoreMeter_.setTarget(level_.scoreFraction(levelScore));
    // The band shows what the running bite will score when the walk ends: never less than its
    // foods' points, also where the chain factor is low.
    const int bite = static_cast<int>(static_cast<float>(bite_.getCount()) * level_.getChainFactor() *
                                      static_cast<float>(bite_.getPoints()));
    // Example: 2 foods worth 40 points in all at factor 0.25 give 20, so the band reaches 40
    // points past the score.
    scoreMeter_.setTrail(level_.scoreFraction(levelScore + std::max(bite, bite_.getPoints())));
    timeMeter_.setTarget(level_.timeFraction());
    timeMeter_.setTrail(level_.timeFraction());

    // A tip that waited for this walk comes before the ones asked for now; one that no longer
    // holds is dropped unshown, so it stays free for a level where it does.
    if (!tips_.isActive() && tipPacing_.mayShow())
        for (int waiting = tipPacing_.takeWaiting(); waiting >= 0; waiting = tipPacing_.takeWaiting())
            if (tipHolds(waiting)) {
                showTip(waiting);
                break;
            }
    // Tips are asked for even while paused; showTip makes a blocked one wait.
    showTip(kTipWelcome);
    if (tipHolds(kTipHalfway)) showTip(kTipHalfway);
    const auto& allowed = level_.getFoodAllowed();
    if (std::count(allowed.begin(), allowed.end(), true) >= 2 && levelNumber_ >= 2) showTip(kTipMoreFoods);
    if (chomper_->getSpeedField() >= 0.5f) showTip(kTipChomperFast);
    if (level_.isTimed() && level_.getTimeLeft() <= 20.0f) showTip(kTipTwentySeconds);
    if (level_.isTimed() && level_.getTimeLeft() <= 60.0f) showTip(kTipMinuteLeft);

    effects_.tickTrails();
    // Everything below is play itself, held while paused or while a tip is open.
    if (paused_) return;
    if (tips_.isActive()) {
        pause();
        return;
    }
    updatePathPreview();
    chomper_->tick();
    player_->tick();

    // The clock stops while an effect holds play. Once 11 seconds or fewer remain, the hurried
    // music is started if it is not already playing.
    if (level_.isTimed() && !effectsHoldPlay()) {
        level_.setTimeLeft(level_.getTimeLeft() - engine_.getStepTime());
        if (level_.getTimeLeft() <= kFranticSeconds && engine_.musicGetCurrent() != frantic_) engine_.musicPlay(frantic_);
    }
    for (auto& bonus : bonuses_)
        if (bonus) bonus->tick();
    expireBonuses();

    showTotalScore();

    // Reaching zero shows the time-up tip and ends the level.
    if (level_.isTimed() && level_.getTimeLeft() <= 0.0f) {
        showTip(kTipTimeUp);
        timeUp();
    }

    // Chomper loop volume falls with distance, measured against one board row's width: 1 on the
    // same cell, 0.5 at one row's width apart.
    const float d = pointDistance(cellScreenPoint(player_->getCell()), cellScreenPoint(chomper_->getCell()));
    const float edge = pointDistance(cellScreenPoint({0, 0}), cellScreenPoint({8, 0}));
    engine_.soundSetVolume(sounds_[kSndChomperLoop], 1.0f - d / (2.0f * edge));

    // The catch is checked after both creatures have ticked.
    checkCatch();
}

// Shows the route from the player to the cell under the pointer, and glows the foods on it, only
// while the player can be directed.
void GameScreen::updatePathPreview() {
    if (player_->canBeDirected() && !effectsHoldPlay()) {
        PathGrid& grid = preview_.getGrid();
        grid.setStart(player_->getCell().x, player_->getCell().y);
        const Cell goal =
            board_.cellUnderPointer({static_cast<float>(engine_.getMouseX()), static_cast<float>(engine_.getMouseY())});
        grid.setGoal(goal.x, goal.y);
        if (grid.findPath()) {
            preview_.showRoute();
            preview_.setColor(0.0f, 1.0f, 0.0f, 1.0f);
        }
        // Whether a food is still falling is the costly question (it asks the engine's anims), so
        // it is asked only of a food whose glow would change.
        for (auto& food : food_) {
            if (!food->isVisible()) continue;
            const bool onRoute = preview_.containsCell(food->getCell());
            if (onRoute == food->isGlowing() || !food->canBeEaten()) continue;
            if (onRoute) food->glowOn();
            else food->glowOff();
        }
        return;
    }
    // No route while the player cannot be directed; each glowing food that can be eaten is dimmed.
    preview_.hideAll();
    for (auto& food : food_)
        if (food->isGlowing() && food->canBeEaten()) food->glowOff();
}

// One click per rule step. Clicks are ignored while paused, fed, warping or held by an effect, and
// when the cell cannot be reached.
void GameScreen::onLeftButtonDown(int x, int y) {
    if (clickTaken_) return;
    clickTaken_ = true;
    if (paused_ || player_->isAutoFeed() || player_->isWarping() || effectsHoldPlay()) return;
    const Cell cell = board_.cellUnderPointer({static_cast<float>(x), static_cast<float>(y)});
    const Cell at = player_->getCell();
    if (!board_.pathExists(at, cell)) return;
    // Clicking the cell the player is on, already heading to or stepping into changes nothing.
    if (cell == at || cell == player_->getTarget() || cell == player_->getNextCell()) return;
    player_->setTarget(cell);
    tipPacing_.startWalk();
    if (player_->isHurried()) playBoardSound(kSndSpeedyStart);
    const SpritePlacement place = placeSprite(engine_, cell, goalMarker_);
    engine_.shapeSetPosX(goalMarker_, place.x);
    engine_.shapeSetPosY(goalMarker_, place.y);
    // Drawn 2 above its cell's depth.
    engine_.shapeSetDepth(goalMarker_, place.depth + 2.0f);
    engine_.shapeSetVisible(goalMarker_, 1.0f);
}

void GameScreen::leaveForMenu() {
    // Once the level is over its end runs on messages to this screen (the food pops, the exit
    // effect, the fade to the scoreboard). The menu would take them as the listener and drop
    // them: no end would ever come, and with the level over the menu offers no way back. The
    // player's way out then is the end itself, hurried.
    if (levelEnding_) {
        hurryLevelEnd();
        return;
    }
    engine_.soundStop(sounds_[kSndChomperLoop]);
    if (shared_.menu()) shared_.menu()->show();
}

void GameScreen::hurryLevelEnd() {
    // Without a waiting end message the end is under way already (the exit effect or the fade),
    // and comes on its own.
    if (!engine_.isScheduled(kMsgEndLevel)) return;
    engine_.cancelScheduled(kMsgPopFood);
    engine_.cancelScheduled(kMsgEndLevel);
    for (size_t i = 0; i < food_.size(); ++i)
        if (food_[i]->isVisible()) popFood(static_cast<int>(i));
    endLevel();
}

// If leaving cannot happen now, leaveWhenAway_ stays set and updateRules retries each step until
// it can.
void GameScreen::onFocusLost() {
    leaveWhenAway_ = true;
    leaveWhileAway();
}

bool GameScreen::leaveWhileAway() {
    if (!leaveWhenAway_) return false;
    // A level that is over runs its end on its own; there is nothing to come back to.
    if (!levelRunning_ || levelEnding_) {
        leaveWhenAway_ = false;
        return false;
    }
    // Not during a fade or an effect (whose steps arrive as this screen's messages), nor over a
    // tip or the talker, which hold play already and are closed by their own button.
    if (!engine_.isInputEnabled() || effectsHoldPlay() || tips_.isActive() || talker_.isShown()) return false;
    leaveWhenAway_ = false;
    leaveForMenu();
    return true;
}

void GameScreen::onChar(int code) {
    if (code == kEscape) leaveForMenu();
}

// Each press sounds at a random pitch between 0.8 and 1.2.
void GameScreen::playRandomPitch(Sound* sound) {
    engine_.soundSetFrequency(sound, random_->randomFloat(0.8f, 1.2f));
    engine_.soundPlay(sound);
}

void GameScreen::playSound(int sound) { engine_.soundPlay(sounds_[static_cast<size_t>(sound)]); }

void GameScreen::onButtonDown(Button*) { playRandomPitch(sounds_[kSndButtonDown]); }

// Closing the talker or an open tip resumes play.
void GameScreen::onButtonUp(Button* button) {
    playRandomPitch(sounds_[kSndButtonUp]);
    if (!button) return;
    if (button == menuButton_) {
        leaveForMenu();
    } else if (button == musicButton_) {
        playRandomSong(-1);
    } else if (button == talker_.getDoneButton()) {
        talker_.hide();
        resume();
    } else if (button == tips_.getDoneButton() && tips_.isActive()) {
        // Its button stays pressable while the panel fades out; a second press would fade the
        // closed tip in again.
        tips_.hide();
        resume();
    }
}

// Only parameter-0 animations on the root matter. The fade-in hands over input, and the fade-out
// hands over to the scoreboard.
void GameScreen::onAnimFinished(Resource* node, Anim* anim, int param) {
    if (param != 0 || node != root_ || !node) return;
    if (anim == shared_.fadeIn()) {
        engine_.enableInput();
        if (!talker_.isShown()) resume();
    } else if (anim == shared_.fadeOut()) {
        engine_.soundStop(sounds_[kSndChomperLoop]);
        if (shared_.scoreboard()) shared_.scoreboard()->show();
    }
}

// Passes the finished song's index, or -1 for music not in the list, to the next pick.
void GameScreen::onMusicFinished(Music* music) {
    const auto it = std::find(songs_.begin(), songs_.end(), music);
    playRandomSong(it == songs_.end() ? -1 : static_cast<int>(it - songs_.begin()));
}

bool GameScreen::isGoalMarkerVisible() { return engine_.shapeGetVisible(goalMarker_) != 0.0f; }

// Progress is the shown score over the ask: 150 of 300 gives 0.5. A zero ask counts as full
// progress.
ChomperPace GameScreen::chomperPace() {
    ChomperPace pace;
    pace.smart = level_.getChomperSmart();
    pace.speedMin = level_.getChomperSpeedMin();
    pace.speedMax = level_.getChomperSpeedMax();
    const int win = level_.getWinScore();
    pace.progress = win > 0 ? static_cast<float>(level_.getShownScore()) / static_cast<float>(win) : 1.0f;
    return pace;
}

// Any creature other than these two has no opponent.
Creature* GameScreen::opponentOf(const Creature& creature) const {
    if (&creature == player_) return chomper_.get();
    if (&creature == chomper_.get()) return player_;
    return nullptr;
}

void GameScreen::emitStars(Cell cell, float r, float g, float b, int count) {
    const ScreenPoint p = cellScreenPoint(cell);
    engine_.shapeSetPosX(starEmitter_, p.x);
    engine_.shapeSetPosY(starEmitter_, p.y);
    engine_.shapeSetColor(starEmitter_, r, g, b, 1.0f);
    engine_.emitterEmit(starEmitter_, count);
}

// Out-of-range or empty slots give null.
Sprite* GameScreen::bonusItemSprite(int index) {
    if (index < 0 || index >= kBonusSlots || !bonuses_[static_cast<size_t>(index)]) return nullptr;
    return bonuses_[static_cast<size_t>(index)]->getSprite();
}

// Plays every sound whose name matches. An unknown name plays nothing.
void GameScreen::playSetSound(const char* name) {
    for (int i = 0; i < kPlaySoundCount; ++i)
        if (std::strcmp(kSoundNames[i], name) == 0) engine_.soundPlay(sounds_[static_cast<size_t>(i)]);
}

// Slots 0 to 6 each start their own effect. The goal slot and any other start nothing here.
void GameScreen::startBonusEffect(int index, Creature& taker) {
    switch (index) {
        case 0: effects_.startSpeedyShoes(&taker); break;
        case 1: effects_.startWaterWalls(&taker); break;
        case 2: effects_.startFrozenFoe(&taker); break;
        case 3: effects_.startPizzaParty(&taker); break;
        case 4: effects_.startBurgerBlast(&taker); break;
        case 5: effects_.startTurkeyTime(&taker); break;
        case 6: effects_.startFeedingFrenzy(&taker); break;
        default: break;
    }
}
