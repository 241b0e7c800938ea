// Loading the glorpers and driving their trail.
#include "game/creatures/Glorper.h"

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr int kTrailCopies = 5;
}

// The sprite and shadow must exist before Creature::load adds walk anims, dust and ice. The trail
// copies the sprite, so it is created last.
void Glorper::load(const FixedString& name) {
    sprite_ = engine_.loadSprite(name);
    shadow_ = engine_.loadSprite(FixedString("glorper_shadow"));
    ouchSound_ = engine_.loadSound(FixedString(ouchSoundName_));
    Creature::load(name);
    trail_.create(sprite_, kTrailCopies);
    trail_.enable();
}

void Glorper::unload() {
    // The trail is released before the sprite it was created from.
    trail_.release();
    engine_.releaseSprite(sprite_);
    engine_.releaseSprite(shadow_);
    sprite_ = shadow_ = nullptr;
    Creature::unload();
}

void Glorper::tick() {
    // The trail is updated every tick, whether it is shown or not.
    if (autoFeed_ || hurried_ || isWarping()) trail_.enable();
    else trail_.disable();
    trail_.update();
    Creature::tick();
}
