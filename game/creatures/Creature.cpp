// Creature behaviour over the walker: animations, dust, ice, flags, cell checks and messages.
#include "game/creatures/Creature.h"

#include "engine/anim/Anim.h"
#include "engine/emitter/Emitter.h"
#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/creatures/CreatureHost.h"

namespace {
const char* const kWalkAnimNames[4] = {"glorper_walk_sw", "glorper_walk_se", "glorper_walk_ne", "glorper_walk_nw"};
constexpr float kWalkAnimRate = 1.0f / Walker::kStepSeconds;
}

// y is tested first, so a diagonal difference gives SW or NE. The same cell gives SW.
int walkDirection(Cell cell, Cell next) {
    if (next.y > cell.y) return kWalkSW;
    if (next.y < cell.y) return kWalkNE;
    if (next.x > cell.x) return kWalkSE;
    if (next.x < cell.x) return kWalkNW;
    return kWalkSW;
}

// sprite_ must already be loaded by the subclass, since the ice cube is attached to it.
void Creature::load(const FixedString& name) {
    for (int d = 0; d < 4; ++d) walkAnims_[static_cast<size_t>(d)] = engine_.loadAnim(FixedString(kWalkAnimNames[d]));
    dustEmitter_ = engine_.loadEmitter(FixedString("dust_emitter"));
    iceCube_ = engine_.loadSprite(FixedString("icecube"));
    iceAppear_ = engine_.loadAnim(FixedString("ice_appear"));
    show();
    engine_.shapeAddChild(sprite_, iceCube_);
    // The cube shows only while the creature is frozen.
    engine_.shapeSetVisible(iceCube_, 0.0f);
}

void Creature::unload() {
    engine_.releaseEmitter(dustEmitter_);
    dustEmitter_ = nullptr;
    for (Anim*& anim : walkAnims_) {
        engine_.releaseAnim(anim);
        anim = nullptr;
    }
}

// While hurried or auto-feeding, one dust particle is emitted per animation call.
void Creature::animate() {
    if (hurried_ || autoFeed_) emitDust(1);
    Walker::animate();
}

// The sprite's animation is stopped whenever it neither walks nor warps.
void Creature::tick() {
    if (!isWalking() && !isWarping()) engine_.nodeStopAnim(sprite_);
}

void Creature::onWalkStart(Cell cell, Cell next) {
    playWalkAnim(cell, next);
    checkCell();
}

// The animation and the walker's step come before the cell check, so eating happens on the new
// cell before the stepped message is sent.
void Creature::onStep(Cell cell, Cell next) {
    playWalkAnim(cell, next);
    Walker::onStep(cell, next);
    checkCell();
    send(kSteppedMessage);
}

// After arrival, auto-feed retargets from the new cell to the nearest food.
void Creature::onWalkEnd(Cell cell) {
    Walker::onWalkEnd(cell);
    checkCell();
    send(kArrivedMessage);
    Cell food;
    if (autoFeed_ && host_.nearestFood(cell_, food)) setTarget(food);
}

// resumeAfterWarp_ is cleared on every warp, so it affects only the next one. Without it, or
// without a visible goal marker, the warp cell becomes the target.
void Creature::onWarp(Cell cell) {
    emitDust(20);
    if (resumeAfterWarp_ && host_.isGoalMarkerVisible()) findRoute();
    else assignTarget(cell);
    Cell food;
    if (autoFeed_ && host_.nearestFood(cell_, food)) setTarget(food);
    checkCell();
    resumeAfterWarp_ = false;
}

// Frozen beats every other state. A hurried or auto-feeding player moves at 3, and any other
// creature at 2.
float Creature::getSpeed() const {
    if (frozen_) return 0.0f;
    if (autoFeed_ || hurried_) return isPlayer() ? 3.0f : 2.0f;
    return speed_;
}

// Turning auto-feed off leaves the current target as it is.
void Creature::setAutoFeed(bool on) {
    autoFeed_ = on;
    Cell food;
    if (on && host_.nearestFood(cell_, food)) setTarget(food);
}

// Thawing does not restart the walk animation. Only a later walk start or step plays it again.
void Creature::setFrozen(bool on) {
    frozen_ = on;
    if (on) {
        engine_.shapeSetVisible(iceCube_, 1.0f);
        engine_.nodePlayAnim(iceCube_, iceAppear_);
        engine_.nodeStopAnim(sprite_);
    } else {
        engine_.nodeStopAnim(iceCube_);
        engine_.shapeSetVisible(iceCube_, 0.0f);
    }
}

void Creature::playWalkAnim(Cell cell, Cell next) {
    engine_.nodePlayAnimAt(sprite_, walkAnims_[static_cast<size_t>(walkDirection(cell, next))], kWalkAnimRate);
}

void Creature::emitDust(int count) {
    if (!dustEmitter_) return;
    // Particles start at the emitter's own position: the plain cell point (not the sprite-centred
    // one) plus the walk offset, just behind the texture sprite's own depth on that cell.
    ScreenPoint point = cellScreenPoint(cell_);
    ScreenPoint offset = getWalkOffset();
    Shape* shape = dustEmitter_;
    engine_.shapeSetPosX(shape, point.x + offset.x);
    engine_.shapeSetPosY(shape, point.y + offset.y);
    if (Sprite* texture = engine_.emitterGetTexture(dustEmitter_))
        engine_.shapeSetDepth(shape, placeSprite(engine_, cell_, texture).depth - 1.0f);
    engine_.emitterEmit(dustEmitter_, count);
}

// An item on the creature's cell is eaten by this creature.
void Creature::checkCell() {
    if (host_.hasItemAt(cell_)) host_.eatAt(cell_, *this);
}

// The message's second value is 1 for the player and 0 for any other creature.
void Creature::send(int message) { engine_.sendMessage(message, isPlayer() ? 1 : 0); }
