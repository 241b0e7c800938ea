// The level's finale: the player leaps to the exit cell, the food spirals into it, a cloud car
// picks it up and a mirrored car crosses back.
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/board/FoodItem.h"
#include "game/creatures/Creature.h"
#include "game/effects/EffectsHost.h"
#include "game/effects/EffectsManager.h"

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr float kRadiansToDegrees = 57.2958f;
constexpr int kBlendAdd = 12;
constexpr int kRiderFrameFront = 15;  // the rider pose facing right
constexpr int kRiderFrameBack = 0;

// The rider sits in its car's layer, which its anim moves.
void seatRider(Engine& engine, Sprite* rider) {
    // The rider's depth of -5001 lies between the food's -5000 and the hopping actor's -5003.
    engine.shapeSetVisible(rider, 1.0f);
    engine.shapeSetPosX(rider, 35.0f);
    engine.shapeSetPosY(rider, -23.0f);
    engine.shapeSetOffsetX(rider, 0.0f);
    engine.shapeSetOffsetY(rider, 0.0f);
    engine.shapeSetColor(rider, 1.0f, 1.0f, 1.0f, 1.0f);
    engine.shapeSetDepth(rider, -5001.0f);
}

}  // namespace

// Walks and warps the player to the exit cell, then posts message 514 to arrive after
// kFinaleDelay. The movement is skipped when there is no player, but the message, the holding
// state and the disabled input still happen, so play stays stopped until the finale begins.
void EffectsManager::startLevelExit() {
    Creature* player = host_.playerCreature();
    if (player) {
        player->playWalkAnim(player->getCell(), kExitCell);
        player->clearRoute();
        player->resetTarget();
        player->startWarp(kExitCell);
    }
    host_.playSetSound("celebrate");
    engine_.postMessage(kMsgLevelComplete, 0, kFinaleDelay);
    // No effect and no timer until the finale: an effect stopped by reset must not resume here.
    effect_ = kEffectNone;
    timeLeft_ = 0.0f;
    running_ = true;
    engine_.disableInput();
}

// Starts the eight-second finale timer. levelCompleteStep reads elapsed time as duration_ minus
// timeLeft_, so both must be set to the same value here.
void EffectsManager::startLevelComplete() {
    effect_ = kEffectLevelComplete;
    duration_ = kFinaleSeconds;
    timeLeft_ = kFinaleSeconds;
    host_.pausePlay();
    actor_ = host_.playerCreature();
    foe_ = nullptr;
    engine_.nodePlayAnim(shade_, levelEndPulse_);
    engine_.musicPlay(songs_[kEffectLevelComplete]);
    Sprite* actorSprite = actor_ ? actor_->getSprite() : nullptr;
    // Both riders copy the actor's look but stay hidden until seatRider shows them. The back rider
    // uses frame 0 and the front rider uses frame 15.
    engine_.spriteCopy(actorSprite, carFrontRider_, false);
    engine_.spriteCopy(actorSprite, carBackRider_, false);
    engine_.shapeSetVisible(carFrontRider_, 0.0f);
    engine_.shapeSetVisible(carBackRider_, 0.0f);
    engine_.spriteSetActiveFrame(carFrontRider_, static_cast<float>(kRiderFrameFront));
    engine_.spriteSetActiveFrame(carBackRider_, static_cast<float>(kRiderFrameBack));
    if (actor_) {
        const std::vector<FoodItem*>& food = host_.foodItems();
        // Stores each visible item's distance and angle in degrees from the actor, both measured
        // with the item's own sprite. For example, an offset of (30, 40) stores 50 and about
        // 53.13. spiralFood later shrinks that distance while turning the angle.
        for (size_t i = 0; i < food.size() && i < foodDistance_.size(); ++i) {
            if (!food[i] || !food[i]->isVisible()) continue;  // hidden items keep their old entries
            Sprite* sprite = food[i]->getSprite();
            const SpritePlacement a = placeSprite(engine_, actor_->getCell(), sprite);
            const SpritePlacement b = placeSprite(engine_, food[i]->getCell(), sprite);
            foodDistance_[i] = std::hypot(b.x - a.x, b.y - a.y);
            foodAngle_[i] = std::atan2(b.y - a.y, b.x - a.x) * kRadiansToDegrees;
        }
    }
    hopSoundPlayed_ = false;
    powerupSoundPlayed_ = false;
}

// Elapsed t runs from 0 to 8 s: the spiral from 1.5 to 3, food hidden and the back car from 3 to
// 6, the hop from 4 to 4.5, the actor seated from 4.5, and the front car from 7 to 8.
void EffectsManager::levelCompleteStep() {
    const float t = duration_ - timeLeft_;
    const std::vector<FoodItem*>& food = host_.foodItems();
    const size_t items = food.size() < foodDistance_.size() ? food.size() : foodDistance_.size();
    for (size_t i = 0; i < items; ++i)
        if (food[i] && food[i]->isVisible()) engine_.shapeSetDepth(food[i]->getSprite(), -5000.0f);

    if (t >= 1.5f && t < 3.0f) spiralFood(t);

    if (t >= 3.0f && t < 6.0f) {
        for (size_t i = 0; i < items; ++i)
            if (food[i] && food[i]->isVisible()) food[i]->hide();
        // A car starts only from hidden: its anim hides it again when it has crossed.
        if (engine_.shapeGetVisible(carBackLayer_) == 0.0f) {
            engine_.nodePlayAnim(carBackLayer_, carLeft_);
            engine_.soundPlayAtPitch(sounds_[kSoundWhoosh], 0.5f);
        }
    }

    if (t >= 4.0f && t < 4.5f && actor_) {
        Sprite* sprite = actor_->getSprite();
        // Lifts the actor along a cosine. At t=4.0 the offset is cos(90°)×-50 = 0, at 4.25 it is
        // about -35.4, and at 4.5 it is -50.
        engine_.shapeSetOffsetY(sprite, std::cos((4.5f - t) * 180.0f * kDegrees) * -50.0f);
        engine_.shapeSetDepth(sprite, -5003.0f);
        // Plays the bounce sound once per finale; startLevelComplete clears the flag.
        if (!hopSoundPlayed_) {
            hopSoundPlayed_ = true;
            host_.playSetSound("chomper_bounce");
        }
    }

    // The visibility check means this runs once: after the hide, later frames skip it.
    if (t >= 4.5f && t < 6.0f && actor_ && actor_->isVisible()) {
        actor_->hide();
        seatRider(engine_, carBackRider_);
    }

    // The hidden check keeps the front car from restarting on every frame of the last second. It
    // whooshes at pitch 0.7, against 0.5 for the back car.
    if (t >= 7.0f && t < 8.0f && engine_.shapeGetVisible(carFrontLayer_) == 0.0f) {
        seatRider(engine_, carFrontRider_);
        engine_.nodePlayAnim(carFrontLayer_, carRight_);
        engine_.soundPlayAtPitch(sounds_[kSoundWhoosh], 0.7f);
    }
}

void EffectsManager::spiralFood(float t) {
    // s falls from 1 (each item at its own place) to 0 (on the actor) over a second and a half.
    const float s = 1.0f - (t - 1.5f) * 0.6666667f;
    // The trail is drawn only at display quality 2 or higher.
    const bool trail = engine_.getDisplayQuality() >= 2;
    const std::vector<FoodItem*>& food = host_.foodItems();
    for (size_t i = 0; i < food.size() && i < foodDistance_.size(); ++i) {
        if (!food[i] || !food[i]->isVisible() || !actor_) continue;
        Sprite* sprite = food[i]->getSprite();
        const SpritePlacement a = placeSprite(engine_, actor_->getCell(), sprite);
        const float g = foodAngle_[i] * kDegrees;
        const float x = a.x + std::cos(g) * s * foodDistance_[i];
        const float y = a.y + std::sin(g) * s * foodDistance_[i];
        engine_.shapeSetPosX(sprite, x);
        engine_.shapeSetPosY(sprite, y);
        engine_.shapeSetBlendFunc(sprite, kBlendAdd);
        // The turn grows as s falls, from 0 at the start to the frame-scaled equivalent of 30
        // degrees at s=0.5. The stored angle changes, so the spin builds on itself.
        foodAngle_[i] -= engine_.scaleToFrame((1.0f - s) * 60.0f);
        if (trail && foodTrailEmitter_) {
            engine_.shapeSetPosX(foodTrailEmitter_, x + 15.0f);
            engine_.shapeSetPosY(foodTrailEmitter_, y + 15.0f);
            engine_.shapeSetColor(foodTrailEmitter_, 1.0f, 1.0f, 1.0f, 1.0f);
            engine_.emitterEmit(foodTrailEmitter_, static_cast<int>(engine_.scaleToFrame(3.0f)));
        }
    }
    // Plays the powerup sound once per finale, at double pitch, on the first spiral frame.
    if (!powerupSoundPlayed_) {
        powerupSoundPlayed_ = true;
        engine_.soundPlayAtPitch(sounds_[kSoundPowerup], 2.0f);
    }
}
