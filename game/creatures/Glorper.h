// The player's creatures: a male and a female glorper, alike but for their hurt sound, each with
// a trail of five afterimages shown while it runs under a bonus or leaps.
#pragma once

#include "game/board/SpriteTrail.h"
#include "game/creatures/Creature.h"

class Glorper : public Creature {
public:
    void load(const FixedString& name) override;
    void unload() override;
    // The trail follows the bonus flags and leaps, then the creature's own tick.
    void tick() override;
    bool isPlayer() const override { return true; }
    void hideTrail() { trail_.disable(); }
    const SpriteTrail& getTrail() const { return trail_; }

protected:
    Glorper(Engine& engine, CreatureHost& host, const char* ouchSoundName)
        : Creature(engine, host), trail_(engine), ouchSoundName_(ouchSoundName) {}

private:
    SpriteTrail trail_;
    const char* ouchSoundName_;
};

class MaleGlorper final : public Glorper {
public:
    MaleGlorper(Engine& engine, CreatureHost& host) : Glorper(engine, host, "male_ouch") {}
};

class FemaleGlorper final : public Glorper {
public:
    FemaleGlorper(Engine& engine, CreatureHost& host) : Glorper(engine, host, "female_ouch") {}
};
