// A left-right mirror image of a sprite's first frame, for effects that face the other way.
#pragma once

class Engine;
class Sprite;

// target takes a deep copy of source's frames, then its first frame is rewritten so that
// target(width - 1 - x, y) = source(x, y) in all four channels.
void mirrorSprite(Engine& engine, Sprite* source, Sprite* target);
