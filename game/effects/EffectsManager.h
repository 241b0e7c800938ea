// The play screen's short full-board effects: the seven bonus effects and the level-complete
// finale, one at a time, over a darkened board while play stands still.
#pragma once

#include <array>
#include <memory>

#include "game/board/Cell.h"

class Anim;
class Creature;
class EffectsHost;
class Emitter;
class Engine;
class Music;
class RandomSource;
class Shape;
class Sound;
class Sprite;
class SpriteTrail;

// Effect numbers: 0 to 6 equal the bonus numbers; 7 has no effect.
enum EffectKind : int {
    kEffectNone = -1,
    kEffectSpeedyShoes = 0,
    kEffectWaterWalls = 1,
    kEffectFrozenFoe = 2,
    kEffectPizzaParty = 3,
    kEffectBurgerBlast = 4,
    kEffectTurkeyTime = 5,
    kEffectFeedingFrenzy = 6,
    kEffectLevelComplete = 8,
};

// Messages the effects post to themselves. Parameters are list indices, never node handles.
enum EffectMessage : int {
    kMsgRaindropFall = 509,   // tile index
    kMsgWaterTile = 510,      // tile index
    kMsgFoodToPizza = 511,    // food index
    kMsgFoodToBurger = 512,   // food index
    kMsgFoodToTurkey = 513,   // food index
    kMsgLevelComplete = 514,  // 0
};

class EffectsManager {
public:
    static constexpr int kLightningStrips = 11;
    static constexpr int kIcons = 3;
    static constexpr int kFrenzyCopies = 10;
    static constexpr int kTrailLength = 5;
    static constexpr int kSongSlots = 9;
    static constexpr float kBonusSeconds = 3.0f;
    static constexpr float kFinaleSeconds = 8.0f;
    static constexpr float kFinaleDelay = 1.1f;
    static constexpr Cell kExitCell = {7, 7};

    // Sound slots, in load order.
    enum SoundSlot : int {
        kSoundLightning = 0,
        kSoundStorm,
        kSoundPowerup,
        kSoundDrip,
        kSoundWhoosh,
        kSoundTransform,
        kSoundFoodBonus,
        kSoundCount
    };

    EffectsManager(Engine& engine, EffectsHost& host, RandomSource& random);
    ~EffectsManager();
    EffectsManager(const EffectsManager&) = delete;
    EffectsManager& operator=(const EffectsManager&) = delete;

    // Once: every sprite, emitter, anim, sound and song the effects use (nodes are never made later).
    void load();
    // Every drawn frame, after the board was placed: advances and ends the running effect.
    void update();
    // Every fixed step, also while play is paused: the icon and frenzy afterimages.
    void tickTrails();
    // An effect (or the finale's holding state) keeps play, input and the clock stopped.
    bool isRunning() const { return running_; }
    // Ids 509 to 514; every other id is ignored.
    void onMessage(int id, int param);
    // One star burst on the creature, which becomes the actor.
    void sparkleAt(Creature* creature);

    // The bonus effects, called by the bonus activations with the taker (frozen foe: with the
    // creature whose opponent is frozen).
    void startSpeedyShoes(Creature* creature);
    void startWaterWalls(Creature* creature);
    void startFrozenFoe(Creature* creature);
    void startPizzaParty(Creature* creature);
    void startBurgerBlast(Creature* creature);
    void startTurkeyTime(Creature* creature);
    void startFeedingFrenzy(Creature* creature);

    // The goal was taken: the player leaps to the exit cell and the finale follows 1.1 s later.
    void startLevelExit();
    // The finale itself (message 514).
    void startLevelComplete();

    // Cursor and input back, the effect's own sprites hidden.
    void stopAll();
    // At level set-up: stopAll and out of the holding state.
    void reset();
    // At the end of the run: the copies of the frenzy trails, then of the icon trails.
    void releaseTrails();

    // --- state, for the play screen's checks and for tests ---
    int getEffect() const { return effect_; }
    float getTimeLeft() const { return timeLeft_; }
    float getDuration() const { return duration_; }
    Creature* getActor() const { return actor_; }
    Creature* getFoe() const { return foe_; }
    Sprite* getShade() const { return shade_; }
    Sprite* getLightning(int i) const { return lightning_[static_cast<size_t>(i)]; }
    Sprite* getLightningGlow() const { return lightningGlow_; }
    Sprite* getRaindrop(int i) const { return raindrops_[static_cast<size_t>(i)]; }
    Sprite* getCloud() const { return cloud_; }
    Sprite* getIcon(int i) const { return icons_[static_cast<size_t>(i)]; }
    Sprite* getFrenzyCopy(int i) const { return frenzyCopies_[static_cast<size_t>(i)]; }
    SpriteTrail& getIconTrail(int i) const { return *iconTrails_[static_cast<size_t>(i)]; }
    SpriteTrail& getFrenzyTrail(int i) const { return *frenzyTrails_[static_cast<size_t>(i)]; }
    Shape* getCarBackLayer() const { return carBackLayer_; }
    Shape* getCarFrontLayer() const { return carFrontLayer_; }
    Sprite* getCarBackRider() const { return carBackRider_; }
    Sprite* getCarFrontRider() const { return carFrontRider_; }
    Emitter* getStarEmitter() const { return starEmitter_; }
    Emitter* getSnowEmitter() const { return snowEmitter_; }
    Emitter* getIceEmitter() const { return iceEmitter_; }
    Emitter* getWaterStarEmitter() const { return waterStarEmitter_; }
    Emitter* getFoodStarEmitter() const { return foodStarEmitter_; }
    Emitter* getFoodTrailEmitter() const { return foodTrailEmitter_; }
    Music* getSong(int effect) const { return songs_[static_cast<size_t>(effect)]; }
    Sound* getSound(SoundSlot slot) const { return sounds_[static_cast<size_t>(slot)]; }
    float getOrbitAngle() const { return orbitAngle_; }
    float getOrbitSpeed() const { return orbitSpeed_; }
    float getFrenzyAngle(int i) const { return frenzyAngle_[static_cast<size_t>(i)]; }
    float getFrenzyRadius(int i) const { return frenzyRadius_[static_cast<size_t>(i)]; }

private:
    void hideNew(Sprite* sprite);
    void loadCloudCar();
    void loadShade();
    void beginBonusEffect(int effect, Creature* creature);
    void startFoodBonus(int effect, int message, Creature* creature);
    void orbitIcons();
    void burst(Emitter* emitter, Creature* creature, float r, float g, float b);
    void frameStep();

    void speedyShoesStep();
    void waterWallsStep();
    void frozenFoeStep();
    void foodBonusStep();
    void feedingFrenzyStep();
    void levelCompleteStep();
    void spiralFood(float t);

    void fallRaindrop(int tile);
    void turnTileToWater(int tile);
    void transformFood(int food, int kind);

    Engine& engine_;
    EffectsHost& host_;
    RandomSource& random_;

    int effect_ = kEffectNone;
    float timeLeft_ = 0.0f;
    float duration_ = 0.0f;
    std::array<Sprite*, kLightningStrips> lightning_ = {};
    Sprite* lightningGlow_ = nullptr;
    Sprite* raindropSource_ = nullptr;
    std::array<Sprite*, kBoardCells> raindrops_ = {};
    Sprite* cloud_ = nullptr;
    Emitter* snowEmitter_ = nullptr;
    Emitter* starEmitter_ = nullptr;
    Anim* fillPulse_ = nullptr;
    Anim* levelEndPulse_ = nullptr;
    Anim* raindropFall_ = nullptr;
    Emitter* waterStarEmitter_ = nullptr;
    Emitter* iceEmitter_ = nullptr;
    Emitter* foodStarEmitter_ = nullptr;
    Emitter* foodTrailEmitter_ = nullptr;
    std::array<Sprite*, kIcons> icons_ = {};
    std::array<std::unique_ptr<SpriteTrail>, kIcons> iconTrails_;
    std::array<Sprite*, kFrenzyCopies> frenzyCopies_ = {};
    std::array<std::unique_ptr<SpriteTrail>, kFrenzyCopies> frenzyTrails_;
    std::array<float, kFrenzyCopies> frenzyAngle_ = {};
    std::array<float, kFrenzyCopies> frenzyRadius_ = {};
    std::array<float, kBoardCells> foodDistance_ = {};
    std::array<float, kBoardCells> foodAngle_ = {};
    Anim* fadeIn_ = nullptr;
    Sprite* shade_ = nullptr;
    std::array<Music*, kSongSlots> songs_ = {};
    float orbitAngle_ = 0.0f;
    float orbitPhase_ = 0.0f;
    float orbitSpeed_ = 0.0f;
    std::array<Sound*, kSoundCount> sounds_ = {};
    Creature* actor_ = nullptr;
    Creature* foe_ = nullptr;
    Anim* cloudMove_ = nullptr;
    Shape* carBackLayer_ = nullptr;
    Shape* carFrontLayer_ = nullptr;
    Sprite* carBackRider_ = nullptr;
    Sprite* carFrontRider_ = nullptr;
    Anim* carLeft_ = nullptr;
    Anim* carRight_ = nullptr;
    bool hopSoundPlayed_ = false;
    bool powerupSoundPlayed_ = false;
    bool running_ = false;
};
