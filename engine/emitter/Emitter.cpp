// Particle emitter: emission, the fixed-step motion and the faded draw of its particles.
#include "engine/emitter/Emitter.h"

#include <cstring>
#include <string>

#include "engine/anim/Anim.h"
#include "engine/base/FixedString.h"
#include "engine/base/Matrix.h"
#include "engine/emitter/EmitterFile.h"
#include "engine/files/ResourcePaths.h"
#include "engine/raster/Raster.h"
#include "engine/scene/Image.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneState.h"
#include "engine/scene/Sprite.h"

namespace {

// A zero variance gives exactly 0 without drawing a random number; any other value v gives
// randomFloat(-v, v).
float rnd(float v) { return v == 0.0f ? 0.0f : randomFloat(-v, v); }

}  // namespace

// Registers the motion fields under plug names, so findPlug can read or write them by name, as the
// set and get value commands do with "rate" or "dirX".
Emitter::Emitter(SceneHost* host) : Shape(host) {
    addPlug(&posVariance_[0], "posVarianceX");
    addPlug(&posVariance_[1], "posVarianceY");
    addPlug(&posVariance_[2], "posVarianceZ");
    addPlug(&direction_[0], "dirX");
    addPlug(&direction_[1], "dirY");
    addPlug(&direction_[2], "dirZ");
    addPlug(&dirVariance_[0], "dirVarianceX");
    addPlug(&dirVariance_[1], "dirVarianceY");
    addPlug(&dirVariance_[2], "dirVarianceZ");
    addPlug(&accel_[0], "accelX");
    addPlug(&accel_[1], "accelY");
    addPlug(&accel_[2], "accelZ");
    addPlug(&rate_, "rate");
    addPlug(&lifetime_, "lifetime");
    addPlug(&lifetimeVariance_, "variance");
}

Emitter::~Emitter() { clear(); }

// Destroys every particle sprite, the owned anim and the loaded texture. texture_ is only dropped,
// since a texture handed in stays its owner's; emission then stops until another texture is set.
void Emitter::clear() {
    for (Particle& p : particles_) {
        p.sprite->clear();
        delete p.sprite;
    }
    particles_.clear();
    if (anim_) {
        anim_->clear();
        delete anim_;
        anim_ = nullptr;
    }
    if (loadedTexture_) {
        loadedTexture_->clear();
        delete loadedTexture_;
        loadedTexture_ = nullptr;
    }
    texture_ = nullptr;
}

void Emitter::setTexture(Sprite* texture) { texture_ = texture; }

// Removing the image from every particle sprite and from the loaded texture leaves no frame
// pointing at the released image.
void Emitter::forgetLink(Resource* gone) {
    if (!gone) return;
    if (texture_ == gone) texture_ = nullptr;
    if (gone->getType() != kTypeImage) return;
    Image* image = static_cast<Image*>(gone);
    for (Particle& p : particles_) p.sprite->removeFrame(image);
    if (loadedTexture_) loadedTexture_->removeFrame(image);
}

// An unreadable file returns after naming only. The parse result is not checked, so a partly read
// file is still applied, with defaults for its unread fields.
void Emitter::load(const char* name) {
    setName(name);
    std::vector<uint8_t> bytes;
    std::string path;
    if (!readTyped(ResourceKind::Fx, name, bytes, path)) return;
    EmitterFile file;
    parseEmitterFile(bytes.data(), bytes.size(), file);
    apply(file, host_ ? host_->time() : 0.0);
}

// The placement order follows the field order listed in EmitterFile. setRate runs last, so the
// first emission falls one rate after now.
void Emitter::apply(const EmitterFile& file, double now) {
    if (!file.name.empty()) setName(file.name.c_str());
    float* placement[7] = {&posX_, &posY_, &depth_, &angle_, &scaleX_, &scaleY_, &visible_};
    for (int i = 0; i < 7; ++i) *placement[i] = file.placement[i];
    if (!file.texture.empty()) {
        loadedTexture_ = new Sprite(host_);
        loadedTexture_->load(file.texture.c_str());
        texture_ = loadedTexture_;
    }
    if (!file.anim.empty() && !namesEqual(file.anim.c_str(), "none")) {
        anim_ = new Anim(host_);
        anim_->load(file.anim.c_str());
    }
    lifetime_ = file.lifetime;
    lifetimeVariance_ = file.lifetimeVariance;
    for (int i = 0; i < 3; ++i) {
        posVariance_[i] = file.posVariance[i];
        direction_[i] = file.direction[i];
        dirVariance_[i] = file.dirVariance[i];
        accel_[i] = file.accel[i];
    }
    flags_ = file.flags;
    setRate(file.rate, now);
}

// For example, a rate of 0.1 set at now 5.0 schedules the first timed emission at 5.1.
void Emitter::setRate(float rate, double now) {
    rate_ = rate;
    nextEmission_ = now + rate;
}

// Returns true even when inactive or without a texture, with nothing emitted. A failed emitOne
// means no free slot and no room, so the rest of the count is skipped.
bool Emitter::emit(int count, double now) {
    // Without a texture there is nothing to copy into a particle.
    if (!active_ || !texture_) return true;
    if (count > kMaxParticles) return false;
    size_t from = 0;
    lastEmitScan_ = 0;
    for (int i = 0; i < count; ++i)
        if (!emitOne(now, from)) break;
    return true;
}

// Slots before `from` were found alive at `now` in this emission and only slots at or after it
// change, so each search goes on where the last one stopped: emitting n particles looks at each
// slot once, not n times.
bool Emitter::emitOne(double now, size_t& from) {
    Particle* slot = nullptr;
    for (; from < particles_.size(); ++from, ++lastEmitScan_)
        if (particles_[from].deathTime <= now) {
            slot = &particles_[from];
            break;
        }
    // A dead slot is reused before the vector grows; with neither available the particle is not
    // made.
    if (!slot && particles_.size() >= static_cast<size_t>(kMaxParticles)) return false;
    Particle fresh;
    for (int i = 0; i < 3; ++i) fresh.velocity[i] = direction_[i] + rnd(dirVariance_[i]);
    fresh.lifetime = lifetime_ + rnd(lifetimeVariance_);
    fresh.deathTime = now + fresh.lifetime;
    const bool reused = slot != nullptr;
    // A reused slot keeps its sprite, with the frames and blend copied when it was first made;
    // only position, color and visibility are reset below.
    if (reused) {
        fresh.sprite = slot->sprite;
    } else {
        fresh.sprite = new Sprite(host_);
        fresh.sprite->copyFrom(*texture_, false);
    }
    Sprite* s = fresh.sprite;
    s->posX_ = posX_ + rnd(posVariance_[0]);
    s->posY_ = posY_ + rnd(posVariance_[1]);
    std::memcpy(s->color_, color_, sizeof color_);
    s->visible_ = 1.0f;
    // A new sprite starts the anim at rate 1; a reused one is rewound in the play it already has.
    if (anim_) {
        if (reused)
            anim_->rewindNode(s);
        else
            anim_->start(s, 1.0f, 0.0f, false);
    }
    if (reused)
        *slot = fresh;
    else
        particles_.push_back(fresh);
    return true;
}

void Emitter::step() { stepAt(host_ ? host_->time() : 0.0); }

// Dead particles are hidden, not removed, so their slots stay for emitOne to reuse. Velocity
// changes after the move, so it shows from the next step on.
void Emitter::stepAt(double now) {
    for (Particle& p : particles_) {
        Sprite* s = p.sprite;
        if (p.deathTime <= now) {
            s->visible_ = 0.0f;
            continue;
        }
        s->posX_ += p.velocity[0];
        s->posY_ += p.velocity[1];
        // Gravity takes precedence over drift when both bits are set; the default flags of 5
        // include gravity.
        if (flags_ & kGravity) {
            for (int i = 0; i < 3; ++i) p.velocity[i] += accel_[i];
        } else if (flags_ & kDrift) {
            for (int i = 0; i < 3; ++i) p.velocity[i] += rnd(posVariance_[i]);
        }
        // A particle below the spread line is put back on it with its vertical speed reversed and
        // halved, so 6 becomes -3.
        if ((flags_ & kBounce) && s->posY_ > spread_) {
            s->posY_ = spread_;
            p.velocity[1] = -p.velocity[1] * 0.5f;
        }
    }
    // One particle is emitted per elapsed interval. With rate 0.1, nextEmission 1.0 and now 1.35,
    // emissions are due at 1.0, 1.1, 1.2 and 1.3, four in all, and the next lands at 1.4.
    // Intervals pass even while inactive, so no burst follows.
    if (rate_ > 0.0f) {
        int emitted = 0;
        size_t from = 0;
        while (nextEmission_ < now) {
            // Past the cap the backlog is dropped and the schedule restarts one rate from now.
            if (emitted == kMaxEmissionsPerStep) {
                nextEmission_ = now + rate_;
                break;
            }
            if (active_ && texture_) (void)emitOne(now, from);
            nextEmission_ += rate_;
            ++emitted;
        }
    }
    if (anim_ && host_) {
        // The anim's finished and looped reports are collected only to be discarded.
        std::vector<AnimEvent> events;
        anim_->update(host_->frameDelta(), events);
    }
}

void Emitter::draw() { drawAt(host_ ? host_->time() : 0.0); }

void Emitter::drawAt(double now) {
    if (!host_) return;
    for (const Particle& p : particles_) {
        Sprite* s = p.sprite;
        if (s->visible_ == 0.0f) continue;
        Image* image = s->currentFrame();
        // The size is known once the pixels are read.
        if (!image || !image->ensureLoaded()) continue;
        const double left = p.deathTime - now;
        // The fade holds full until half a second remains, then falls linearly: with 0.25 s left
        // alpha is halved.
        const float fade = left <= 0.0 ? 0.0f : (left < 0.5 ? static_cast<float>(2.0 * left) : 1.0f);
        host_->selectRoutines(s->blend_);
        // The host's shared global color is overwritten for each particle, carrying that
        // particle's color and fade.
        for (int c = 0; c < 4; ++c) host_->scene().globalColor[c] = s->color_[c];
        host_->scene().globalColor[3] *= fade;
        // Integer halving centres the image on the particle; an odd width of 33 shifts it by 16.
        const Matrix4 at = Matrix4::translation(s->posX_ - static_cast<float>(image->width() / 2),
                                                s->posY_ - static_cast<float>(image->height() / 2), depth_);
        if (s->angle_ == 0.0f)
            drawImage(host_->rasterTarget(), image, at);
        else
            drawImage(host_->rasterTarget(), image, Matrix4::multiply(Matrix4::rotation(s->angle_, 0.0f, 0.0f, 1.0f), at));
    }
}
