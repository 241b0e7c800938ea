// The seven bonus effects: each start, its frame step, its message steps and its closing burst.
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/board/Entity.h"
#include "game/board/FoodItem.h"
#include "game/board/RandomSource.h"
#include "game/board/SpriteTrail.h"
#include "game/creatures/Creature.h"
#include "game/effects/EffectsHost.h"
#include "game/effects/EffectsManager.h"

namespace {

// Degrees-to-radians factor for the frenzy angles.
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int kBlendAdd = 12;
constexpr int kBlendWater = 20;
constexpr float kRainSeconds = 2.0f;      // the raindrops start over this span
constexpr float kWaterAfterDrop = 1.0f;   // a tile turns to water this long after its drop starts
constexpr float kLift = 3000.0f;          // lifts a board node over the shade

// The last frame of an effect: its time has run out (the following frame ends it).
bool lastFrame(float timeLeft) { return timeLeft <= 0.0f; }

}  // namespace

// beginBonusEffect takes the foe from the host. Clearing it afterwards also keeps update from
// raising the foe's depth.
void EffectsManager::startSpeedyShoes(Creature* creature) {
    beginBonusEffect(kEffectSpeedyShoes, creature);
    foe_ = nullptr;  // only the actor is lifted
    engine_.soundPlay(sounds_[kSoundLightning]);
}

void EffectsManager::speedyShoesStep() {
    if (actor_) {
        const SpritePlacement p = placeSprite(engine_, actor_->getCell(), lightning_[0]);
        // The bolt's left end starts 0 to just under 64 units left of x = 0. For example, a draw
        // of 12345 gives x = -12.345.
        float x = -static_cast<float>(random_.next() % 64000) * 0.001f;
        const float y = p.y + 15.0f;
        // One bolt across the board at the actor's height, new frames and joints every frame.
        for (Sprite* strip : lightning_) {
            engine_.shapeSetPosX(strip, x);
            engine_.shapeSetPosY(strip, y);
            engine_.shapeSetVisible(strip, 1.0f);
            const float width = engine_.spriteGetWidth(strip);
            // One strip in three overlaps the one before by 0, 1 or 2 units, which jags the
            // joints; the others butt end to end.
            if (random_.next() % 3 == 0) x += width - static_cast<float>(random_.next() % 3);
            else x += width;
            // Each frame every strip picks one of frames 0 to 3 at random.
            engine_.spriteSetActiveFrame(strip, static_cast<float>(random_.next() % 4));
        }
        const SpritePlacement glow = placeSprite(engine_, actor_->getCell(), lightningGlow_);
        engine_.shapeSetPosX(lightningGlow_, glow.x);
        engine_.shapeSetPosY(lightningGlow_, glow.y);
        engine_.shapeSetVisible(lightningGlow_, 1.0f);
    }
    // On the effect's last frame, a pink-white star burst appears at the actor.
    if (lastFrame(timeLeft_)) burst(starEmitter_, actor_, 1.0f, 0.7f, 1.0f);
}

void EffectsManager::startWaterWalls(Creature* creature) {
    beginBonusEffect(kEffectWaterWalls, creature);
    // One raindrop per tile, capped at kBoardCells.
    const std::vector<Entity*>& tiles = host_.tileItems();
    const int n = static_cast<int>(tiles.size()) < kBoardCells ? static_cast<int>(tiles.size()) : kBoardCells;
    if (n == 0) return;
    // The drops start evenly across kRainSeconds. For example, with 8 tiles the gap is 0.25 s, so
    // tile 3's drop starts at 0.75 s and the tile turns to water at 1.75 s. An empty list returns
    // before this division.
    const float gap = kRainSeconds / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const SpritePlacement at = placeSprite(engine_, tiles[i]->getCell(), raindrops_[i]);
        // The drop keeps its own depth over the shade; only its place follows the tile.
        engine_.shapeSetPosX(raindrops_[i], at.x);
        engine_.shapeSetPosY(raindrops_[i], at.y);
        // The message carries the tile's index into tileItems, which is looked up again when the
        // message arrives.
        engine_.postMessage(kMsgRaindropFall, i, static_cast<float>(i) * gap);
        engine_.postMessage(kMsgWaterTile, i, static_cast<float>(i) * gap + kWaterAfterDrop);
    }
}

void EffectsManager::fallRaindrop(int tile) {
    // Checked against the same bound startWaterWalls caps the drops at.
    if (tile < 0 || tile >= kBoardCells) return;
    engine_.nodePlayAnim(raindrops_[tile], raindropFall_);
}

void EffectsManager::turnTileToWater(int tile) {
    const std::vector<Entity*>& tiles = host_.tileItems();
    // The tile list may have changed since the message was posted (a new level was set up).
    if (tile < 0 || tile >= static_cast<int>(tiles.size()) || !tiles[tile]) return;
    Sprite* sprite = tiles[tile]->getSprite();
    if (!sprite) return;
    // The tile is tinted toward blue, made translucent and given the water blend. The star burst
    // sits 30 right and 15 down from the tile's position.
    engine_.shapeSetColor(sprite, 0.7f, 0.7f, 1.0f, 0.7f);
    engine_.shapeSetBlendFunc(sprite, kBlendWater);
    if (waterStarEmitter_) {
        engine_.shapeSetPosX(waterStarEmitter_, engine_.shapeGetPosX(sprite) + 30.0f);
        engine_.shapeSetPosY(waterStarEmitter_, engine_.shapeGetPosY(sprite) + 15.0f);
        engine_.shapeSetColor(waterStarEmitter_, 0.7f, 0.7f, 1.0f, 1.0f);
        engine_.emitterEmit(waterStarEmitter_, 30);
    }
    // The drip pitch varies from 0.8 to 1.2, so successive drips differ.
    engine_.soundSetFrequency(sounds_[kSoundDrip], random_.randomFloat(0.8f, 1.2f));
    engine_.soundPlay(sounds_[kSoundDrip]);
}

void EffectsManager::waterWallsStep() {
    // The play screen has just put every tile at its cell depth: lift without accumulating.
    for (Entity* tile : host_.tileItems()) {
        if (!tile || !tile->getSprite()) continue;
        Sprite* sprite = tile->getSprite();
        engine_.shapeSetDepth(sprite, engine_.shapeGetDepth(sprite) - kLift);
    }
    // On the last frame, a blue-white burst appears at the actor.
    if (lastFrame(timeLeft_)) burst(starEmitter_, actor_, 0.7f, 0.7f, 1.0f);
}

void EffectsManager::startFrozenFoe(Creature* creature) {
    beginBonusEffect(kEffectFrozenFoe, creature);
    // With no foe or foe sprite, the cloud keeps whatever position it last had.
    if (foe_ && foe_->getSprite()) {
        Sprite* foe = foe_->getSprite();
        engine_.shapeSetPosX(cloud_, engine_.shapeGetPosX(foe) - 50.0f);
        engine_.shapeSetPosY(cloud_, engine_.shapeGetPosY(foe) - 140.0f);
    }
    // The snow emitter starts under the cloud's centre, 10 above its bottom edge.
    engine_.shapeSetPosX(snowEmitter_, engine_.shapeGetPosX(cloud_) + engine_.spriteGetWidth(cloud_) * 0.5f);
    engine_.shapeSetPosY(snowEmitter_, engine_.shapeGetPosY(cloud_) + engine_.spriteGetHeight(cloud_) - 10.0f);
    engine_.nodePlayAnim(cloud_, cloudMove_);
    engine_.soundPlay(sounds_[kSoundStorm]);
}

void EffectsManager::frozenFoeStep() {
    // Snow falls only while 2.5 to 0.5 s remain: ten flakes a frame, each from a random point 25
    // to 174 across and 80 to 99 down from the cloud's position.
    if (timeLeft_ > 0.5f && timeLeft_ < 2.5f) {
        for (int k = 0; k < 10; ++k) {
            const float dx = static_cast<float>(random_.next() % 150) + 25.0f;
            const float dy = static_cast<float>(random_.next() % 20) + 80.0f;
            engine_.shapeSetPosX(snowEmitter_, engine_.shapeGetPosX(cloud_) + dx);
            engine_.shapeSetPosY(snowEmitter_, engine_.shapeGetPosY(cloud_) + dy);
            engine_.emitterEmit(snowEmitter_, 1);
        }
    }
    // The ice burst closes on the foe, not on the actor.
    if (lastFrame(timeLeft_)) burst(iceEmitter_, foe_, 0.9f, 0.9f, 1.0f);
}

void EffectsManager::startPizzaParty(Creature* creature) { startFoodBonus(kEffectPizzaParty, kMsgFoodToPizza, creature); }
void EffectsManager::startBurgerBlast(Creature* creature) { startFoodBonus(kEffectBurgerBlast, kMsgFoodToBurger, creature); }
void EffectsManager::startTurkeyTime(Creature* creature) { startFoodBonus(kEffectTurkeyTime, kMsgFoodToTurkey, creature); }

void EffectsManager::startFoodBonus(int effect, int message, Creature* creature) {
    beginBonusEffect(effect, creature);
    // A level without food kinds would divide by zero: its transforms all come at once.
    const int foodCount = host_.levelFoodCount();
    // The spread comes from the level's food count, not from the number of visible items. For
    // example, 4 food kinds gives a 0.75 s gap, so visible items change at 0, 0.75, 1.5 s and so
    // on, and many items can run past 3 s.
    const float gap = foodCount > 0 ? 3.0f / static_cast<float>(foodCount) : 0.0f;
    float delay = 0.0f;
    const std::vector<FoodItem*>& food = host_.foodItems();
    for (size_t i = 0; i < food.size() && i < static_cast<size_t>(kBoardCells); ++i) {
        // Hidden items are skipped and do not advance the delay. The index posted is the item's
        // position in foodItems.
        if (!food[i] || !food[i]->isVisible()) continue;
        engine_.postMessage(message, static_cast<int>(i), delay);
        delay += gap;
    }
    engine_.soundPlay(sounds_[kSoundFoodBonus]);
}

void EffectsManager::transformFood(int index, int kind) {
    const std::vector<FoodItem*>& food = host_.foodItems();
    // The list is read again on arrival. An index past its end, or an empty slot, is ignored.
    if (index < 0 || index >= static_cast<int>(food.size()) || !food[index]) return;
    FoodItem* item = food[index];
    item->setKind(kind);
    // show makes the item visible even if it was hidden after the message was posted.
    item->show();
    if (foodStarEmitter_) {
        // The burst sits at the cell's screen point, with no walk offset.
        const ScreenPoint at = cellScreenPoint(item->getCell());
        engine_.shapeSetPosX(foodStarEmitter_, at.x);
        engine_.shapeSetPosY(foodStarEmitter_, at.y);
        engine_.shapeSetColor(foodStarEmitter_, 1.0f, 1.0f, 1.0f, 1.0f);
        engine_.emitterEmit(foodStarEmitter_, 30);
    }
    engine_.soundPlay(sounds_[kSoundTransform]);
}

void EffectsManager::foodBonusStep() {
    for (FoodItem* item : host_.foodItems()) {
        if (!item || !item->isVisible() || !item->getSprite()) continue;
        Sprite* sprite = item->getSprite();
        // The lift does not accumulate only if the host resets depths every frame, as it does for
        // the tiles.
        engine_.shapeSetDepth(sprite, engine_.shapeGetDepth(sprite) - kLift);
    }
    if (lastFrame(timeLeft_)) burst(starEmitter_, actor_, 1.0f, 0.7f, 1.0f);
}

void EffectsManager::startFeedingFrenzy(Creature* creature) {
    beginBonusEffect(kEffectFeedingFrenzy, creature);
    // The copies take on the actor's sprite. Each gets a random angle of 0 to 359 degrees and a
    // start radius of 0 to 599.
    Sprite* source = creature ? creature->getSprite() : nullptr;
    for (int i = 0; i < kFrenzyCopies; ++i) {
        frenzyAngle_[i] = static_cast<float>(random_.next() % 360);
        frenzyRadius_[i] = static_cast<float>(random_.next() % 600);
        engine_.spriteCopy(source, frenzyCopies_[i], false);
        engine_.nodePlayAnim(frenzyCopies_[i], fadeIn_);
        engine_.shapeSetBlendFunc(frenzyCopies_[i], kBlendAdd);
        frenzyTrails_[i]->setSource(frenzyCopies_[i]);
        frenzyTrails_[i]->enable();
    }
    engine_.soundPlay(sounds_[kSoundPowerup]);
}

void EffectsManager::feedingFrenzyStep() {
    if (actor_ && duration_ > 0.0f) {
        const SpritePlacement c = placeSprite(engine_, actor_->getCell(), actor_->getSprite());
        // The copies circle in as their distance shrinks, reaching the actor at the effect's end.
        for (int i = 0; i < kFrenzyCopies; ++i) {
            // The radius shrinks in step with the time left. For example, a start radius of 400
            // with half the time left gives 200, and it reaches 0 as the time runs out.
            const float r = timeLeft_ / duration_ * frenzyRadius_[i];
            const float a = frenzyAngle_[i] * kDegrees;
            Sprite* copy = frenzyCopies_[i];
            engine_.shapeSetPosX(copy, c.x + std::cos(a) * r);
            engine_.shapeSetPosY(copy, c.y + std::sin(a) * r);
            // Depth and blend are set again every frame.
            engine_.shapeSetDepth(copy, -5000.0f);
            engine_.shapeSetBlendFunc(copy, kBlendAdd);
            // Each frame the angle shrinks by what scaleToFrame gives for 20.
            frenzyAngle_[i] -= engine_.scaleToFrame(20.0f);
        }
    }
    if (lastFrame(timeLeft_)) burst(starEmitter_, actor_, 1.0f, 0.7f, 1.0f);
}
