// The board's projection and sprite placement.
#include "game/board/BoardProjection.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"

// Cell (0, 0) lands at (322, 105), cell (1, 0) at (357.5, 123.1) and cell (0, 1) at (286.5, 123):
// a step in x goes right and down, a step in y goes left and down.
ScreenPoint cellScreenPoint(Cell cell) {
    const float x = static_cast<float>(cell.x);
    const float y = static_cast<float>(cell.y);
    return {x * 35.5f + 322.0f - y * 35.5f, y * 18.0f + x * 0.1f + x * 18.0f + 105.0f};
}

// The size is read from the engine at each call, so it follows the sprite's current picture; depth
// runs from -10 at cell (0, 0) to -26 at cell (8, 8).
SpritePlacement placeSprite(Engine& engine, Cell cell, Sprite* sprite) {
    const ScreenPoint p = cellScreenPoint(cell);
    const float width = engine.spriteGetWidth(sprite);
    const float height = engine.spriteGetHeight(sprite);
    return {p.x - width * 0.5f, p.y - (height - 17.0f), -static_cast<float>(cell.x + cell.y + 10)};
}

void moveSpriteToCell(Engine& engine, Cell cell, Sprite* sprite, float dx, float dy, float dDepth) {
    const SpritePlacement at = placeSprite(engine, cell, sprite);
    engine.shapeSetPosX(sprite, at.x + dx);
    engine.shapeSetPosY(sprite, at.y + dy);
    engine.shapeSetDepth(sprite, at.depth + dDepth);
}

// Plain Euclidean length; (0, 0) to (3, 4) gives 5.
float pointDistance(ScreenPoint p, ScreenPoint q) {
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}
