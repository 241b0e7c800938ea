// The chomper's pace, targets and leaps.
#include "game/creatures/Chomper.h"

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/board/RandomSource.h"
#include "game/creatures/CreatureHost.h"

namespace {
constexpr int kTrailCopies = 5;
// This is half the walk rate set in Creature.cpp, so a leap animation runs at half the speed of a
// walk step.
constexpr float kLeapAnimRate = 0.5f / Walker::kStepSeconds;
}

// For example, (0,0) to (2,-3) gives |dy| 3 > |dx| 2, so the result is NE. (0,0) to (2,2) is a tie
// and goes to SE.
int directionTo(Cell from, Cell to) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if ((dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx)) return dy > 0 ? kWalkSW : kWalkNE;
    return dx > 0 ? kWalkSE : kWalkNW;
}

Chomper::Chomper(Engine& engine, CreatureHost& host, RandomSource& random)
    : Creature(engine, host), trail_(engine), random_(random) {
    // This speed lasts only until the first tick, which replaces it from the host's pace.
    speed_ = 0.25f;
}

// sprite_ must be loaded before Creature::load, which attaches the ice cube as a child of it. The
// trail then copies the loaded frames.
void Chomper::load(const FixedString& name) {
    sprite_ = engine_.loadSprite(name);
    shadow_ = engine_.loadSprite(FixedString("glorper_shadow"));
    Creature::load(name);
    trail_.create(sprite_, kTrailCopies);
}

// The trail goes first, while sprite_ is still alive.
void Chomper::unload() {
    trail_.release();
    engine_.releaseSprite(sprite_);
    sprite_ = nullptr;
    Creature::unload();
}

void Chomper::tick() {
    if (autoFeed_ || hurried_ || isWarping()) trail_.enable();
    else trail_.disable();
    trail_.update();
    const ChomperPace pace = host_.chomperPace();
    smart_ = pace.smart;
    // Capped at the maximum first, so a maximum below the minimum leaves the minimum.
    float speed = pace.speedMin + (pace.speedMax - pace.speedMin) * pace.progress;
    if (speed > pace.speedMax) speed = pace.speedMax;
    if (speed < pace.speedMin) speed = pace.speedMin;
    speed_ = speed;
    // A new target is picked only when the chomper is idle and has prey.
    if (isWalking() || isWarping() || !prey_) return;
    Cell target;
    // The chomper chases only when it is smart and not auto-feeding, hurried or frozen. Otherwise
    // it heads for a random free cell.
    if (!autoFeed_ && !hurried_ && !frozen_ && smart_ != 0) {
        target = prey_->getCell();
    } else if (!host_.randomFreeCell(target)) {
        return;
    }
    setTarget(target);
    findRoute();
}

void Chomper::onWalkEnd(Cell cell) {
    if (smart_ != 2 || !prey_) {
        Creature::onWalkEnd(cell);
        return;
    }
    // r runs from 0 to 2.999 in steps of 0.001. At speed 1.5, a draw whose remainder is below 1500
    // leaps. Whether or not it leaps, Creature::onWalkEnd is skipped, so no arrival message or
    // food check happens.
    const float r = static_cast<float>(random_.next() % 3000) * 0.001f;
    if (r >= speed_) return;
    engine_.nodePlayAnimAt(sprite_, walkAnims_[static_cast<size_t>(directionTo(cell_, prey_->getCell()))], kLeapAnimRate);
    startWarp(prey_->getTarget());
    engine_.sendMessage(kLeapMessage, 0);
}

void Chomper::wander() {
    Cell target;
    if (!host_.randomFreeCell(target)) return;
    setTarget(target);
    findRoute();
}
