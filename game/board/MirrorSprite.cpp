// Mirroring a sprite's first frame pixel by pixel through the engine's image operations.
#include "game/board/MirrorSprite.h"

#include <algorithm>

#include "engine/Engine.h"

void mirrorSprite(Engine& engine, Sprite* source, Sprite* target) {
    engine.spriteCopy(source, target, true);
    Image* from = engine.spriteGetFrame(source, 0);
    Image* to = engine.spriteGetFrame(target, 0);
    if (!from || !to) return;
    const bool lockedFrom = engine.imageLock(from);
    const bool lockedTo = engine.imageLock(to);
    const int width = std::min(engine.imageGetWidth(from), engine.imageGetWidth(to));
    const int height = std::min(engine.imageGetHeight(from), engine.imageGetHeight(to));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            engine.imageSetPixel(to, width - 1 - x, y, engine.imageGetPixelR(from, x, y),
                                 engine.imageGetPixelG(from, x, y), engine.imageGetPixelB(from, x, y),
                                 engine.imageGetPixelA(from, x, y));
        }
    }
    if (lockedTo) engine.imageUnlock(to);
    if (lockedFrom) engine.imageUnlock(from);
}
