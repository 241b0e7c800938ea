// The board entity's show and hide.
#include "game/board/Entity.h"

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"

// The sprite is set with no null check, so it must exist; a missing shadow is skipped.
void Entity::show() {
    engine_.shapeSetVisible(sprite_, 1.0f);
    if (shadow_) engine_.shapeSetVisible(shadow_, 1.0f);
    visible_ = true;
}

// Like show, the flag changes after the nodes.
void Entity::hide() {
    engine_.shapeSetVisible(sprite_, 0.0f);
    if (shadow_) engine_.shapeSetVisible(shadow_, 0.0f);
    visible_ = false;
}
