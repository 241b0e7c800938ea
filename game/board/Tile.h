// An obstacle that blocks its cell: a sprite without a shadow whose cell no route enters.
#pragma once

#include "game/board/Entity.h"

class Tile final : public Entity {
public:
    explicit Tile(Engine& engine) : Entity(engine) { setPathCost(-1); }
    ~Tile() override { unload(); }

    void load(const FixedString& name) override;
    // The same picture as another tile's sprite, without loading it again.
    void copyOf(Sprite* source);
    void unload() override;
};
