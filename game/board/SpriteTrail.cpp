// The sprite trail's ring of afterimages.
#include "game/board/SpriteTrail.h"

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"

void SpriteTrail::create(Sprite* source, int count) {
    release();
    source_ = source;
    head_ = 0;
    for (int i = 0; i < count; ++i) {
        Sprite* copy = engine_.createSprite();
        engine_.spriteCopy(source, copy, false);
        // A copy takes the source's visibility; none shows before the trail's first update, or
        // a creature that stands still (while a panel holds play) has a twin where it was made.
        engine_.shapeSetVisible(copy, 0.0f);
        copies_.push_back(copy);
    }
}

void SpriteTrail::setSource(Sprite* source) {
    source_ = source;
    head_ = 0;
    for (Sprite* copy : copies_) engine_.spriteCopy(source, copy, false);
}

void SpriteTrail::disable() {
    enabled_ = false;
    hideAll();
}

void SpriteTrail::hideAll() {
    for (Sprite* copy : copies_) engine_.shapeSetVisible(copy, 0.0f);
}

void SpriteTrail::update() {
    if (!enabled_) {
        hideAll();
        return;
    }
    const int count = getCount();
    if (count == 0) return;
    Sprite* c = copies_[static_cast<size_t>(head_)];
    const float x = engine_.shapeGetPosX(source_);
    const float y = engine_.shapeGetPosY(source_);
    if (engine_.shapeGetPosX(c) == x && engine_.shapeGetPosY(c) == y) {
        engine_.shapeSetVisible(c, 0.0f);
    } else {
        engine_.shapeSetPosX(c, x);
        engine_.shapeSetPosY(c, y);
        engine_.shapeSetBlendFunc(c, engine_.shapeGetBlendFunc(source_));
        engine_.shapeSetVisible(c, 1.0f);
    }
    // The copy just written is clear and the one written a step ago the most opaque.
    const float depth = engine_.shapeGetDepth(source_);
    const float frame = engine_.spriteGetActiveFrame(source_);
    for (int k = 0; k < count; ++k) {
        Sprite* copy = copies_[static_cast<size_t>((head_ + k) % count)];
        engine_.spriteSetColorA(copy, 0.5f * static_cast<float>(k) / static_cast<float>(count));
        engine_.shapeSetDepth(copy, depth - static_cast<float>(k));
        engine_.spriteSetActiveFrame(copy, frame);
    }
    head_ = (head_ + 1) % count;
}

void SpriteTrail::release() {
    for (Sprite* copy : copies_) engine_.releaseSprite(copy);
    copies_.clear();
    source_ = nullptr;
    head_ = 0;
}
