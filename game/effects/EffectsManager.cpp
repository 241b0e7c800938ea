// Loading, the frame clock, the icon orbit, the message dispatch and the shared start and stop of
// the effects; each effect's own steps live in BonusEffects.cpp and LevelCompleteEffect.cpp.
#include "game/effects/EffectsManager.h"

#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/board/MirrorSprite.h"
#include "game/board/RandomSource.h"
#include "game/board/SpriteTrail.h"
#include "game/creatures/Creature.h"
#include "game/effects/EffectsHost.h"
#include "game/play/GameMessages.h"

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
// The size of the shade image built in loadShade.
constexpr int kShadeWidth = 640;
constexpr int kShadeHeight = 480;
constexpr int kBlendOverlay = 6;
constexpr int kBlendAdd = 12;
constexpr float kOrbitRadius = 100.0f;
// Particles per burst.
constexpr int kBurstParticles = 50;

// sounds_[i] is loaded from entry i, so an entry's position is the index the effects play it by.
const char* const kSoundNames[EffectsManager::kSoundCount] = {
    "speedyshoeslightning", "frozenfoestorm", "feedingfrenzypowerup", "drip",
    "cloudwhoosh",          "foodtransform",  "foodbonus",
};

// Entry 7 stays empty: no effect has that number.
const char* const kSongNames[EffectsManager::kSongSlots] = {
    "speedyshoes", "waterwalls", "frozenfoe", "pizzaparty", "burgerblast",
    "turkeytime",  "feedingfrenzy", nullptr,  "levelcomplete",
};

}  // namespace

EffectsManager::EffectsManager(Engine& engine, EffectsHost& host, RandomSource& random)
    : engine_(engine), host_(host), random_(random) {
    // The trails exist from construction on; load gives each one its sprite through create.
    for (auto& trail : iconTrails_) trail = std::make_unique<SpriteTrail>(engine);
    for (auto& trail : frenzyTrails_) trail = std::make_unique<SpriteTrail>(engine);
}

EffectsManager::~EffectsManager() = default;

// The host's glorper and bonus item sprites must already be loaded, since the frenzy copies and
// icons are copied from them here.
void EffectsManager::load() {
    effect_ = kEffectNone;
    timeLeft_ = 0.0f;
    for (Sprite*& strip : lightning_) strip = engine_.loadSprite("lightning");
    lightningGlow_ = engine_.loadSprite("lightning_glow");
    raindropSource_ = engine_.loadSprite("raindrop");
    raindropFall_ = engine_.loadAnim("raindrop_fall");
    // Each drop is its own copy of the raindrop sprite, so every tile can run the fall anim
    // separately.
    for (Sprite*& drop : raindrops_) {
        drop = engine_.createSprite();
        engine_.spriteCopy(raindropSource_, drop, false);
        hideNew(drop);
    }
    cloud_ = engine_.loadSprite("cloud");
    snowEmitter_ = engine_.loadEmitter("snow_emitter");
    starEmitter_ = engine_.loadEmitter("effects_star_emitter");
    waterStarEmitter_ = engine_.loadEmitter("water_star_emitter");
    foodStarEmitter_ = engine_.loadEmitter("food_star_emitter");
    foodTrailEmitter_ = engine_.loadEmitter("food_trail_emitter");
    iceEmitter_ = engine_.loadEmitter("ice_emitter");
    fillPulse_ = engine_.loadAnim("fill_pulse");
    levelEndPulse_ = engine_.loadAnim("levelend_pulse");
    fadeIn_ = engine_.loadAnim("fadein");
    cloudMove_ = engine_.loadAnim("cloud_move");
    loadCloudCar();
    Sprite* glorper = host_.maleGlorperSprite();
    for (int i = 0; i < kFrenzyCopies; ++i) {
        frenzyCopies_[i] = engine_.createSprite();
        engine_.spriteCopy(glorper, frenzyCopies_[i], false);
        hideNew(frenzyCopies_[i]);
        frenzyTrails_[i]->create(frenzyCopies_[i], kTrailLength);
    }
    // The icons start as copies of bonus item 0; each effect start copies its own picture over
    // them.
    Sprite* bonus = host_.bonusItemSprite(0);
    for (int i = 0; i < kIcons; ++i) {
        icons_[i] = engine_.createSprite();
        engine_.spriteCopy(bonus, icons_[i], false);
        hideNew(icons_[i]);
        iconTrails_[i]->create(icons_[i], kTrailLength);
    }
    loadShade();
    for (int i = 0; i < kSoundCount; ++i) sounds_[i] = engine_.loadSound(kSoundNames[i]);
    for (int i = 0; i < kSongSlots; ++i)
        if (kSongNames[i]) songs_[i] = engine_.loadMusic(kSongNames[i]);
    actor_ = nullptr;
    foe_ = nullptr;
    running_ = false;
}

// A new sprite shows at the screen's corner until an effect places it: made hidden, as every
// effect sprite waits for its effect.
void EffectsManager::hideNew(Sprite* sprite) { engine_.shapeSetVisible(sprite, 0.0f); }

// Each layer is made the scene root for a moment, so the sprites created next become its children;
// the old root is restored after each layer. The front layer holds mirrored copies of the back
// layer's sprites. Both layers end hidden.
void EffectsManager::loadCloudCar() {
    Shape* root = engine_.sceneGetRoot();
    carBackLayer_ = engine_.createShape();
    engine_.sceneSetRoot(carBackLayer_);
    Sprite* back = engine_.loadSprite("cloudback");
    Sprite* front = engine_.loadSprite("cloudfront");
    carBackRider_ = engine_.createSprite();
    hideNew(carBackRider_);
    engine_.shapeSetPosX(front, 30.0f);
    engine_.shapeSetPosY(front, 20.0f);
    engine_.sceneSetRoot(root);

    carFrontLayer_ = engine_.createShape();
    engine_.sceneSetRoot(carFrontLayer_);
    Sprite* mirroredBack = engine_.createSprite();
    Sprite* mirroredFront = engine_.createSprite();
    mirrorSprite(engine_, back, mirroredBack);
    mirrorSprite(engine_, front, mirroredFront);
    engine_.shapeSetVisible(mirroredBack, 1.0f);
    engine_.shapeSetVisible(mirroredFront, 1.0f);
    engine_.shapeSetPosX(mirroredFront, -50.0f);
    engine_.shapeSetPosY(mirroredFront, 10.0f);
    carFrontRider_ = engine_.createSprite();
    hideNew(carFrontRider_);
    engine_.sceneSetRoot(root);

    carLeft_ = engine_.loadAnim("cloudcar_move_left");
    carRight_ = engine_.loadAnim("cloudcar_move_right");
    engine_.shapeSetVisible(carBackLayer_, 0.0f);
    engine_.shapeSetVisible(carFrontLayer_, 0.0f);
}

void EffectsManager::loadShade() {
    Image* image = engine_.createImage();
    engine_.imageSetSize(image, kShadeWidth, kShadeHeight);
    // Pixels are written only if the lock succeeds, at four bytes each.
    if (engine_.imageLock(image)) {
        // Bytes blue, green, red, alpha: black at half coverage.
        if (uint8_t* pixels = engine_.imageGetPixels(image)) {
            const size_t count = static_cast<size_t>(kShadeWidth) * kShadeHeight;
            for (size_t i = 0; i < count; ++i) {
                pixels[i * 4 + 0] = 0;
                pixels[i * 4 + 1] = 0;
                pixels[i * 4 + 2] = 0;
                pixels[i * 4 + 3] = 127;
            }
        }
        engine_.imageUnlock(image);
    }
    shade_ = engine_.createSprite();
    engine_.spriteAddFrame(shade_, image);
    engine_.spriteSetActiveFrame(shade_, 0.0f);
    engine_.shapeSetVisible(shade_, 0.0f);
    engine_.shapeSetBlendFunc(shade_, kBlendOverlay);
    engine_.shapeSetDepth(shade_, -1500.0f);
    // The shape colour adds its own 0.5 alpha on top of the image's.
    engine_.shapeSetColor(shade_, 0.0f, 0.0f, 0.0f, 0.5f);
}

// The effect number indexes both bonusItemSprite and songs_. Cursor and input stay off until
// stopAll.
void EffectsManager::beginBonusEffect(int effect, Creature* creature) {
    effect_ = effect;
    duration_ = kBonusSeconds;
    timeLeft_ = duration_;
    host_.pausePlay();
    actor_ = creature;
    foe_ = host_.opponentOf(creature);
    engine_.nodePlayAnim(shade_, fillPulse_);
    engine_.hideCursor();
    Sprite* picture = host_.bonusItemSprite(effect);
    for (int i = 0; i < kIcons; ++i) {
        engine_.spriteCopy(picture, icons_[i], false);
        iconTrails_[i]->setSource(icons_[i]);
        iconTrails_[i]->enable();
    }
    // The orbit starts at 0 to 179 degrees and turns at 10 to 19, its sign drawn below. The random
    // draws come in this order: angle, speed, sign.
    orbitAngle_ = static_cast<float>(random_.next() % 180);
    orbitSpeed_ = static_cast<float>(random_.next() % 10) + 10.0f;
    engine_.musicPlay(songs_[effect]);
    engine_.disableInput();
    if (random_.next() % 2 == 1) orbitSpeed_ = -orbitSpeed_;
    running_ = true;
}

void EffectsManager::update() {
    // Idle, holding after the finale, or waiting for the finale: no effect number. A running effect
    // whose time fell to exactly 0 still ends on the next frame instead of holding play for ever.
    if (!running_ || effect_ == kEffectNone) return;
    // kMsgEffectDone goes out with the effect number before the sprites are hidden and play
    // resumes.
    if (timeLeft_ <= 0.0f) {
        const int ended = effect_;
        engine_.sendMessage(kMsgEffectDone, ended);
        stopAll();
        host_.resumePlay();
        timeLeft_ = 0.0f;
        // The finale holds play until the next level is set up.
        if (ended != kEffectLevelComplete) running_ = false;
        effect_ = kEffectNone;
        return;
    }
    // Time is taken off before the step, so the step that first sees timeLeft_ <= 0 is the last
    // frame; the next update ends the effect.
    timeLeft_ -= engine_.getFrameDelta();
    frameStep();
    if (effect_ != kEffectLevelComplete) orbitIcons();
    // The actor and foe are raised to -4000 every frame. The icons and frenzy copies sit at -5000,
    // the shade at -1500.
    if (actor_) engine_.shapeSetDepth(actor_->getSprite(), -4000.0f);
    if (foe_) engine_.shapeSetDepth(foe_->getSprite(), -4000.0f);
}

void EffectsManager::frameStep() {
    switch (effect_) {
    case kEffectSpeedyShoes: speedyShoesStep(); break;
    case kEffectWaterWalls: waterWallsStep(); break;
    case kEffectFrozenFoe: frozenFoeStep(); break;
    case kEffectPizzaParty:
    case kEffectBurgerBlast:
    case kEffectTurkeyTime: foodBonusStep(); break;
    case kEffectFeedingFrenzy: feedingFrenzyStep(); break;
    case kEffectLevelComplete: levelCompleteStep(); break;
    default: break;
    }
}

void EffectsManager::orbitIcons() {
    if (!actor_ || duration_ <= 0.0f) return;
    // The ring opens from nothing to its full radius at mid-effect and closes again.
    orbitPhase_ = timeLeft_ / duration_ * 180.0f;
    const float radius = std::sin(orbitPhase_ * kDegrees) * kOrbitRadius;
    const SpritePlacement centre = placeSprite(engine_, actor_->getCell(), icons_[0]);
    for (int i = 0; i < kIcons; ++i) {
        // The icons are spaced 120 degrees apart around the rotating start angle.
        const float a = (static_cast<float>(i) * 120.0f + orbitAngle_) * kDegrees;
        Sprite* icon = icons_[i];
        engine_.shapeSetPosX(icon, centre.x + std::cos(a) * radius);
        engine_.shapeSetPosY(icon, centre.y + std::sin(a) * radius);
        engine_.shapeSetDepth(icon, -5000.0f);
        engine_.shapeSetBlendFunc(icon, kBlendAdd);
        // The copied bar picture may arrive hidden (its item was just taken).
        engine_.shapeSetVisible(icon, 1.0f);
    }
    // The speed is scaled to the frame, and its sign sets the direction of turn.
    orbitAngle_ += engine_.scaleToFrame(orbitSpeed_);
}

void EffectsManager::burst(Emitter* emitter, Creature* creature, float r, float g, float b) {
    // With no emitter or no creature, nothing is emitted.
    if (!emitter || !creature) return;
    const ScreenPoint cell = cellScreenPoint(creature->getCell());
    const ScreenPoint walk = creature->getWalkOffset();
    engine_.shapeSetPosX(emitter, cell.x + walk.x);
    // The burst follows the creature's drawn position mid-step and sits 20 above it.
    engine_.shapeSetPosY(emitter, cell.y + walk.y - 20.0f);
    engine_.shapeSetColor(emitter, r, g, b, 1.0f);
    engine_.emitterEmit(emitter, kBurstParticles);
}

void EffectsManager::sparkleAt(Creature* creature) {
    // Also makes the creature the actor, which the next burst or orbit uses.
    actor_ = creature;
    burst(starEmitter_, creature, 1.0f, 0.7f, 1.0f);
}

void EffectsManager::tickTrails() {
    // The trails update while running_ is set, including the hold after the finale.
    if (!running_) return;
    for (auto& trail : iconTrails_) trail->update();
    for (auto& trail : frenzyTrails_) trail->update();
}

// Gives back the cursor and input that beginBonusEffect took. Raindrops, cloud, shade and tiles
// are left as they are.
void EffectsManager::stopAll() {
    engine_.showCursor();
    engine_.enableInput();
    for (int i = 0; i < kIcons; ++i) {
        engine_.shapeSetVisible(icons_[i], 0.0f);
        iconTrails_[i]->disable();
    }
    for (Sprite* strip : lightning_) engine_.shapeSetVisible(strip, 0.0f);
    for (int i = 0; i < kFrenzyCopies; ++i) {
        engine_.shapeSetVisible(frenzyCopies_[i], 0.0f);
        frenzyTrails_[i]->disable();
    }
    engine_.shapeSetVisible(lightningGlow_, 0.0f);
}

void EffectsManager::reset() {
    stopAll();
    // Unlike the end of an effect, this also releases the hold after the finale.
    running_ = false;
}

void EffectsManager::releaseTrails() {
    for (auto& trail : frenzyTrails_) trail->release();
    for (auto& trail : iconTrails_) trail->release();
}

// Delayed messages from the effect starts arrive here; param is the index they posted. The food
// kind numbers are passed to setKind unchanged.
void EffectsManager::onMessage(int id, int param) {
    switch (id) {
    case kMsgRaindropFall: fallRaindrop(param); break;
    case kMsgWaterTile: turnTileToWater(param); break;
    case kMsgFoodToPizza: transformFood(param, 11); break;
    case kMsgFoodToBurger: transformFood(param, 13); break;
    case kMsgFoodToTurkey: transformFood(param, 14); break;
    case kMsgLevelComplete: startLevelComplete(); break;
    default: break;
    }
}
