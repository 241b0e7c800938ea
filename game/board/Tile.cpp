// Loading and releasing a tile's sprite.
#include "game/board/Tile.h"

#include "engine/Engine.h"

// Any previous sprite is released first, so reloading a tile never holds two sprites.
void Tile::load(const FixedString& name) {
    unload();
    sprite_ = engine_.loadSprite(name);
    show();
}

// A fresh sprite takes the source's frames, so the source stays owned by its own tile.
void Tile::copyOf(Sprite* source) {
    unload();
    sprite_ = engine_.createSprite();
    engine_.spriteCopy(source, sprite_, false);
    show();
}

// The null check lets unload run repeatedly, as the destructor and load do.
void Tile::unload() {
    if (sprite_) engine_.releaseSprite(sprite_);
    sprite_ = nullptr;
}
