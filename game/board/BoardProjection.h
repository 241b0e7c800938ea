// Where a board cell stands on the screen, and where a sprite goes to stand on a cell.
#pragma once

#include "game/board/Cell.h"

class Engine;
class Sprite;

// The isometric projection: 35.5 and 18 are half a tile's width and height; the 0.1 x x term
// keeps cells of equal x + y apart.
ScreenPoint cellScreenPoint(Cell cell);

// Position and depth that put a sprite's foot on a cell.
struct SpritePlacement {
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
};

// The cell's point moved left by half the sprite's width and up by (its height - 17); nearer
// cells (larger x + y) draw in front.
SpritePlacement placeSprite(Engine& engine, Cell cell, Sprite* sprite);

// Puts a sprite where placeSprite says, moved by (dx, dy), at placeSprite's depth plus dDepth.
void moveSpriteToCell(Engine& engine, Cell cell, Sprite* sprite, float dx, float dy, float dDepth);

float pointDistance(ScreenPoint p, ScreenPoint q);
