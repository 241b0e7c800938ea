// A walker with walk animations per direction, dust, an ice cube, the behaviour flags and the
// speed rule; the glorpers and the chomper are creatures.
#pragma once

#include <array>

#include "game/creatures/Walker.h"

class Anim;
class Emitter;
class Sound;

// Walk directions: 0 y grows (screen south-west), 1 x grows (south-east), 2 y shrinks
// (north-east), 3 x shrinks (north-west).
enum WalkDirection { kWalkSW = 0, kWalkSE = 1, kWalkNE = 2, kWalkNW = 3 };

// The direction of the step cell -> next (0 when they are the same cell).
int walkDirection(Cell cell, Cell next);

class Creature : public Walker {
public:
    static constexpr int kArrivedMessage = 502;
    static constexpr int kSteppedMessage = 503;

    Creature(Engine& engine, CreatureHost& host) : Walker(engine, host) {}

    // The subclass loads the sprite and shadow first; this adds walk anims, dust and ice.
    void load(const FixedString& name) override;
    void unload() override;
    void animate() override;
    void tick() override;
    void onWalkStart(Cell cell, Cell next) override;
    void onStep(Cell cell, Cell next) override;
    void onWalkEnd(Cell cell) override;
    void onWarp(Cell cell) override;
    // 0 when frozen; 3 (player) or 2 under autoFeed or hurried; otherwise the speed field.
    float getSpeed() const override;
    virtual bool isPlayer() const { return false; }

    // When set, heads for the nearest food at once.
    void setAutoFeed(bool on);
    void setFrozen(bool on);
    void setHurried(bool on) { hurried_ = on; }
    void setResumeAfterWarp(bool on) { resumeAfterWarp_ = on; }
    bool isAutoFeed() const { return autoFeed_; }
    bool isFrozen() const { return frozen_; }
    bool isHurried() const { return hurried_; }
    bool isResumeAfterWarp() const { return resumeAfterWarp_; }
    bool isBoosted() const { return autoFeed_ || hurried_ || frozen_; }
    bool canBeDirected() const { return !autoFeed_ && !frozen_ && !isWarping(); }
    Sound* getOuchSound() const { return ouchSound_; }
    float getSpeedField() const { return speed_; }
    void setSpeedField(float speed) { speed_ = speed; }

    void playWalkAnim(Cell cell, Cell next);
    // Puts the dust emitter at the current cell plus the walk offset and emits count particles.
    void emitDust(int count);
    Anim* getWalkAnim(int direction) const { return walkAnims_[static_cast<size_t>(direction)]; }
    Sprite* getIceCube() const { return iceCube_; }
    Emitter* getDustEmitter() const { return dustEmitter_; }

protected:
    // Eats or takes what stands on the current cell.
    void checkCell();
    void send(int message);

    std::array<Anim*, 4> walkAnims_ = {};
    Emitter* dustEmitter_ = nullptr;
    Sound* ouchSound_ = nullptr;
    Sprite* iceCube_ = nullptr;
    Anim* iceAppear_ = nullptr;
    bool autoFeed_ = false;
    bool frozen_ = false;
    bool hurried_ = false;
    bool resumeAfterWarp_ = false;
    float speed_ = 1.0f;
};
