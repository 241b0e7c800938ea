// Anything that stands on a board cell: a sprite, an optional shadow, a visible flag and the
// path cost it puts on its cell.
#pragma once

#include <cstdint>

#include "game/board/Cell.h"

class Engine;
class FixedString;
class Sprite;

class Entity {
public:
    explicit Entity(Engine& engine) : engine_(engine) {}
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    virtual void load(const FixedString& name) {}
    virtual void unload() {}
    // Sprite and shadow (when there is one) made visible or hidden with the flag.
    virtual void show();
    virtual void hide();
    virtual bool isVisible() const { return visible_; }

    void setCell(int x, int y) { cell_ = {x, y}; }
    void setCell(Cell cell) { cell_ = cell; }
    Cell getCell() const { return cell_; }
    Sprite* getSprite() const { return sprite_; }
    Sprite* getShadow() const { return shadow_; }
    int32_t getPathCost() const { return pathCost_; }
    void setPathCost(int32_t cost) { pathCost_ = cost; }

protected:
    Engine& engine_;
    Cell cell_;
    Sprite* sprite_ = nullptr;
    Sprite* shadow_ = nullptr;
    int32_t pathCost_ = 0;
    bool visible_ = true;
};
