// The play screen: one level's board, creatures, food, bonuses and meters, the rules run every
// fixed step, the animation run every frame, scoring, the level's start and end, and the game's
// messages.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/board/Board.h"
#include "game/board/BonusItem.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodType.h"
#include "game/board/PathArrows.h"
#include "game/board/RandomSource.h"
#include "game/board/Tile.h"
#include "game/board/TileBoard.h"
#include "game/creatures/Chomper.h"
#include "game/creatures/CreatureHost.h"
#include "game/creatures/Glorper.h"
#include "game/effects/EffectsHost.h"
#include "game/effects/EffectsManager.h"
#include "game/level/LevelRecord.h"
#include "game/play/Bite.h"
#include "game/play/MeterBar.h"
#include "game/screens/PlayScreen.h"
#include "game/tutorial/TipPacing.h"
#include "game/tutorial/TipPanel.h"
#include "game/tutorial/TutorialTalker.h"

class Anim;
class Button;
class Emitter;
class Engine;
class GameShared;
class Music;
class Shape;
class Sound;
class Sprite;
class Text;

// The play screen's sound set, in load order.
enum PlaySound : int {
    kSndBelch,
    kSndBonusAppear,
    kSndBurgerBlast,
    kSndButtonDown,
    kSndButtonUp,
    kSndCelebrate,
    kSndChomperBounce,
    kSndChomperLoop,
    kSndFeedingFrenzy,
    kSndFemaleOuch,
    kSndFoodPop,
    kSndFrozenFoe,
    kSndMaleOuch,
    kSndMmm,
    kSndGlorperEat1,
    kSndGlorperEat2,
    kSndGlorperEat3,
    kSndGlorperOof,
    kSndPizzaParty,
    kSndSpeedyShoes,
    kSndSpeedyStart,
    kSndTasty,
    kSndTurkeyTime,
    kSndWaterLoop,
    kSndWaterWalls,
    kSndYumm,
    kSndYummy,
    kPlaySoundCount
};

// Tips the play screen asks for (the tip panel holds their texts).
enum PlayTip : int {
    kTipCaught = 1,
    kTipFirstBonus = 2,  // 2 + the bonus index for bonuses 0 to 6
    kTipHalfway = 10,
    kTipMultiglorp = 11,
    kTipChomperTookBonus = 12,
    kTipMoreFoods = 13,
    kTipChomperLeap = 14,
    kTipChomperFast = 15,
    kTipTwentySeconds = 16,
    kTipTimeUp = 17,
    kTipMinuteLeft = 9,
    kTipWelcome = 20,
    kTipGoal = 21,
};

// The cells (by x * 9 + y) where the goal star, anywhere in its bob, meets one of the meters'
// pictures: what the meters would hide of it.
std::array<bool, kBoardCells> starCellsUnderMeters(Engine& engine, Sprite* star, const MeterBar* const* meters,
                                                   int meterCount);

class GameScreen : public PlayScreen, public CreatureHost, public EffectsHost {
public:
    // Rules draw from `random` when one is handed in (tests script the draws), else from the
    // engine's generator.
    GameScreen(Engine& engine, GameShared& shared, RandomSource* random = nullptr);
    ~GameScreen() override;

    // --- the seam the other screens use ---
    void load() override;
    void activate() override;
    bool isLevelRunning() const override { return levelRunning_; }
    void setLevelRunning(bool running) override { levelRunning_ = running; }
    void startAfterTutorial() override;
    void startTutorial() override;
    void startRandomMode() override;
    void chooseLevel() override;
    void retryLevel() override;
    void nextLevel() override;
    int levelNumber() const override { return levelNumber_; }
    void setLevelNumber(int level) override { levelNumber_ = level; }
    bool isTutorialLevel() const override { return tutorialLevel_; }
    bool isRandomLevel() const override { return level_.isRandomMode(); }
    int totalScore() const override { return totalScore_; }
    void clearUsedTips() override { tips_.clearUsed(); }
    Sound* popSound() override { return sounds_[kSndFoodPop]; }
    void saveProgress() override;
    void recordProgress() override;

    // --- listener ---
    void onFrame() override { animate(); }
    void onTick() override { updateRules(); }
    void onFocusLost() override;
    void onFocusGained() override { leaveWhenAway_ = false; }
    void onLeftButtonDown(int x, int y) override;
    void onChar(int code) override;
    void onMessage(int id, int param) override;
    void onButtonDown(Button* button) override;
    void onButtonUp(Button* button) override;
    void onAnimFinished(Resource* node, Anim* anim, int param) override;
    void onMusicFinished(Music* music) override;

    // --- what the creatures ask ---
    bool randomFreeCell(Cell& out) override { return board_.randomFreeCell(out); }
    bool nearestFood(Cell from, Cell& out) override { return board_.nearestFood(from, out); }
    bool hasItemAt(Cell cell) override { return board_.hasItemAt(cell); }
    void eatAt(Cell cell, Creature& eater) override;
    bool isGoalMarkerVisible() override;
    ChomperPace chomperPace() override;

    // --- what the effects ask ---
    void pausePlay() override { pause(); }
    void resumePlay() override { resume(); }
    Creature* playerCreature() override { return player_; }
    Creature* opponentOf(const Creature* creature) override { return creature ? opponentOf(*creature) : nullptr; }
    Sprite* maleGlorperSprite() override { return male_.getSprite(); }
    Sprite* bonusItemSprite(int index) override;
    const std::vector<FoodItem*>& foodItems() override { return board_.getFoodItems(); }
    const std::vector<Entity*>& tileItems() override { return board_.getTiles(); }
    int levelFoodCount() override { return level_.getFoodCount(); }
    void playSetSound(const char* name) override;

    // --- the rules ---
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    void choosePlayer();
    void applyBackground();
    void resetLevel();
    void animate();
    void updateRules();
    // Tip n, unless the level is a tutorial level; a shown tip pauses play. Two tips at most come
    // between two walks the player starts; the others wait for the next walks.
    void showTip(int n);
    // Whether what tip n says is so now (asked again when a waiting tip's turn comes).
    bool tipHolds(int n) const;
    // "score_text" shows the game's total score.
    void showTotalScore();

    // --- scoring ---
    void scoreBite();
    void awardBonus();
    // Whether food the chomper just ate grows back elsewhere: always on a level without a clock,
    // which only the player can end, and on any level whose board runs low.
    bool chomperMealGrowsBack() const;
    void onCreatureArrived(bool isPlayer);
    void checkCatch();
    void showBanner(const FixedString& text);
    void endLevel();

    // --- bonuses and songs ---
    void activateBonus(int index, Creature& taker);
    void expireBonuses();
    void clearCreatureFlags();
    void endWaterWalls();
    void playRandomSong(int except);

    // --- level end and progress ---
    void timeUp();
    void winLevel();
    void winGame();
    void takeGoal(Creature& taker);
    void popRemainingFood();

    // --- messages ---
    void popFood(int index);
    void chomperBounce();
    void effectDone(int kind);

    // --- the board's own fixed map and random board ---
    void loadMap(int n);
    void loadTileSet();

    // --- read by tests, the benchmark and the other screens ---
    bool isPaused() const { return paused_; }
    bool isLevelComplete() const { return levelComplete_; }
    bool isLevelEnding() const { return levelEnding_; }
    Glorper* getPlayer() const { return player_; }
    Chomper* getChomper() const { return chomper_.get(); }
    Creature* opponentOf(const Creature& creature) const;
    const LevelRecord& getLevel() const { return level_; }
    LevelRecord& getLevel() { return level_; }
    Board& getBoard() { return board_; }
    const Bite& getBite() const { return bite_; }
    int getFoodsEaten() const { return foodsEaten_; }
    void setTotalScore(int score) { totalScore_ = score; }
    const std::vector<std::unique_ptr<FoodItem>>& getFood() const { return food_; }
    BonusItem* getBonus(int index) const { return bonuses_[static_cast<size_t>(index)].get(); }
    const std::vector<std::unique_ptr<Tile>>& getTiles() const { return tileBoard_.getTiles(); }
    Sound* getSound(int index) const { return sounds_[static_cast<size_t>(index)]; }
    TutorialTalker& getTalker() { return talker_; }
    TipPanel& getTipPanel() { return tips_; }
    MeterBar& getTimeMeter() { return timeMeter_; }
    MeterBar& getScoreMeter() { return scoreMeter_; }
    PathArrows& getPreview() { return preview_; }
    EffectsManager& getEffects() { return effects_; }
    Shape* getRoot() const { return root_; }
    Sprite* getGoalMarker() const { return goalMarker_; }
    Sprite* getBoardBackground() const { return boardBackground_; }
    Button* getMenuButton() const { return menuButton_; }
    Button* getMusicButton() const { return musicButton_; }
    Text* getScoreText() const { return scoreText_; }
    Text* getChainText() const { return chainText_; }
    Sprite* getChainBar() const { return chainBar_; }
    Emitter* getStarEmitter() const { return starEmitter_; }
    Music* getFrantic() const { return frantic_; }
    const std::vector<Music*>& getSongs() const { return songs_; }

private:
    // The level-start operations share one body: score, tutorial mode and attempts as the
    // operation says, then the board, then the level starts.
    void startLevel();
    // Tells the board where the goal star would stand partly under a meter.
    void markStarCellsUnderMeters();
    // The talker, which opens every tutorial map, tells a retry's lower ask before play starts.
    void sayRetryAsk();
    // A new game: no score, no attempts, the tutorial and random modes as given.
    void startGame(bool tutorial, bool randomMode, int level);
    void buildBoard(int level);
    void leaveForMenu();
    // The level's end waiting on its food pops comes at once: the pops still due are made and the
    // fade to the scoreboard starts.
    void hurryLevelEnd();
    // Play stands still while the player is away: the menu, whose "resume" goes on, is shown as
    // soon as the level can be left. Answers whether it was.
    bool leaveWhileAway();
    void updatePathPreview();
    void placeCreature(Creature& creature);
    void placeItem(Entity& item, Sprite* sprite, Sprite* shadow, float height);
    void emitStars(Cell cell, float r, float g, float b, int count);
    void playBoardSound(int sound) { board_.playBoardSound(sounds_[static_cast<size_t>(sound)]); }
    void playSound(int sound);
    void playRandomPitch(Sound* sound);
    void loadBonuses();
    void loadSongs();
    void releaseLevelObjects();

    bool effectsHoldPlay() const { return effects_.isRunning(); }
    void startBonusEffect(int index, Creature& taker);

    Engine& engine_;
    GameShared& shared_;
    EngineRandom engineRandom_;
    RandomSource* random_;

    // scene
    Shape* root_ = nullptr;
    Sprite* grid_ = nullptr;
    Sprite* boardBackground_ = nullptr;
    Sprite* goalMarker_ = nullptr;

    // creatures
    MaleGlorper male_;
    FemaleGlorper female_;
    std::unique_ptr<Chomper> chomper_;
    Glorper* player_ = nullptr;

    std::array<Sound*, kPlaySoundCount> sounds_{};
    PathArrows preview_;
    LevelRecord level_;
    Board board_;
    TileBoard tileBoard_;
    FoodTypeTable foodTypes_;
    MeterBar timeMeter_;
    MeterBar scoreMeter_;
    TutorialTalker talker_;
    TipPanel tips_;
    TipPacing tipPacing_;
    EffectsManager effects_;

    std::array<std::unique_ptr<BonusItem>, kBonusSlots> bonuses_;
    std::vector<std::unique_ptr<FoodItem>> food_;
    std::vector<Music*> songs_;
    Music* frantic_ = nullptr;

    // display nodes
    Emitter* starEmitter_ = nullptr;
    Text* chainText_ = nullptr;
    Anim* chainTextSlide_ = nullptr;
    Sprite* chainBar_ = nullptr;
    Anim* chainBarPulse_ = nullptr;
    Text* scoreText_ = nullptr;
    Sprite* scoreBar_ = nullptr;
    Button* menuButton_ = nullptr;
    Button* musicButton_ = nullptr;

    // bite and score
    Bite bite_;
    int foodsEaten_ = 0;
    int totalScore_ = 0;
    int levelNumber_ = 1;

    bool levelRunning_ = false;
    bool paused_ = false;
    bool tutorialLevel_ = false;
    bool levelComplete_ = false;
    // From the clock running out or the goal taken until the next level is set up.
    bool levelEnding_ = false;
    bool clickTaken_ = false;
    // The window lost the focus during play; the menu is shown at the first moment it may be.
    bool leaveWhenAway_ = false;
    // A level was set up during this run (the saved progress is only rewritten then).
    bool levelSetUp_ = false;
};
