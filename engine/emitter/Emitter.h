// The particle emitter: a shape that throws out short-lived copies of one texture sprite, moves
// them each fixed step and draws them itself in display coordinates, fading their last half second.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Shape.h"

class Sprite;
class Anim;
struct EmitterFile;

struct Particle {
    Sprite* sprite = nullptr;  // owned by the emitter
    float velocity[3] = {};    // pixels per fixed step
    double deathTime = 0.0;    // engine seconds
    float lifetime = 0.0f;     // seconds
};

class Emitter : public Shape {
public:
    static constexpr uint32_t kGravity = 4;
    static constexpr uint32_t kBounce = 8;
    static constexpr uint32_t kDrift = 16;
    // A rate far below the step length would otherwise emit without end in one step (or never
    // leave the loop once the added rate no longer changes the next emission time).
    static constexpr int kMaxEmissionsPerStep = 256;
    // Particles one emitter holds at most. Each is a sprite of its own, stepped and drawn every
    // frame: a million held the game for half a minute a frame; the game's own bursts are tens.
    static constexpr int kMaxParticles = 1 << 13;

    explicit Emitter(SceneHost* host);
    ~Emitter() override;

    int getType() override { return kTypeEmitter; }
    void clear() override;
    // A texture handed in goes when its owner releases it (emission stops until another is
    // set); an engine image leaves the particles' frames.
    void forgetLink(Resource* gone) override;
    void step() override;
    void draw() override;

    // Names the emitter and reads "/fx/<name>.afx"; a file that cannot be read leaves it empty,
    // named after the request, with no texture (so it emits nothing).
    void load(const char* name);
    // Takes the fields of a description; the texture and anim are loaded by their names.
    void apply(const EmitterFile& file, double now);

    void setRate(float rate, double now);
    float rate() const { return rate_; }
    // False (nothing emitted) for a count above kMaxParticles; the emitter stops adding
    // particles once it holds that many.
    bool emit(int count, double now);
    void stepAt(double now);
    void drawAt(double now);

    // A texture handed in stays its owner's; only the one the emitter loaded is destroyed with it.
    void setTexture(Sprite* texture);
    Sprite* texture() const { return texture_; }
    void setActive(bool active) { active_ = active; }
    bool active() const { return active_; }
    void setDirection(int axis, float v) { direction_[axis] = v; }
    float direction(int axis) const { return direction_[axis]; }
    void setFlags(uint32_t flags) { flags_ |= flags; }
    void clearFlags(uint32_t flags) { flags_ &= ~flags; }
    uint32_t flags() const { return flags_; }
    void setSpread(float spread) { spread_ = spread; }
    float spread() const { return spread_; }
    double nextEmission() const { return nextEmission_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // Slots the last emit looked at while searching for dead particles.
    size_t lastEmitScan() const { return lastEmitScan_; }

private:
    // False when there is no free slot and no room for another particle.
    bool emitOne(double now, size_t& from);

    Sprite* texture_ = nullptr;
    Sprite* loadedTexture_ = nullptr;
    Anim* anim_ = nullptr;
    std::vector<Particle> particles_;
    uint32_t flags_ = 5;
    float posVariance_[3] = {};
    float direction_[3] = {};
    float dirVariance_[3] = {};
    float accel_[3] = {};
    float rate_ = 0.1f;
    float lifetime_ = 0.0f;
    float lifetimeVariance_ = 0.0f;
    float spread_ = 0.0f;
    bool active_ = true;
    double nextEmission_ = 0.0;
    size_t lastEmitScan_ = 0;
};
