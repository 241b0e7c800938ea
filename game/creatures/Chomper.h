// The enemy creature: wanders or chases the player's glorper, speeds up as the score nears the
// winning score, and at its smartest leaps onto the cell the glorper is heading for.
#pragma once

#include "game/board/SpriteTrail.h"
#include "game/creatures/Creature.h"

class RandomSource;

class Chomper final : public Creature {
public:
    static constexpr int kLeapMessage = 508;

    Chomper(Engine& engine, CreatureHost& host, RandomSource& random);

    void load(const FixedString& name) override;
    void unload() override;
    // Once per fixed step: trail, smartness and speed from the level, and a new target when idle.
    void tick() override;
    // At smartness 2 a walk's end may turn into a leap instead of the creature's arrival.
    void onWalkEnd(Cell cell) override;

    void setPrey(Creature* prey) { prey_ = prey; }
    Creature* getPrey() const { return prey_; }
    void setSmart(int smart) { smart_ = smart; }
    int getSmart() const { return smart_; }
    // A random free cell becomes the target; nothing when none is found.
    void wander();
    void hideTrail() { trail_.disable(); }
    const SpriteTrail& getTrail() const { return trail_; }

private:
    SpriteTrail trail_;
    RandomSource& random_;
    Creature* prey_ = nullptr;
    int smart_ = 0;
};

// The direction from one cell toward another: the larger difference decides, a tie goes to x.
int directionTo(Cell from, Cell to);
