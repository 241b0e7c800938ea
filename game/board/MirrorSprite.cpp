// Mirroring a sprite's first frame row by row.
#include "game/board/MirrorSprite.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Image.h"

void mirrorSprite(Engine& engine, Sprite* source, Sprite* target) {
    engine.spriteCopy(source, target, true);
    Image* from = engine.spriteGetFrame(source, 0);
    Image* to = engine.spriteGetFrame(target, 0);
    if (!from || !to) return;
    const bool lockedFrom = engine.imageLock(from);
    const bool lockedTo = engine.imageLock(to);
    // Whole rows at a time: a damaged pack can hand over a picture of millions of pixels, and a
    // call per pixel kept start-up busy for seconds. The rows are 32-bit, as pixel reads make them.
    from->convertTo32();
    to->convertTo32();
    const int width = std::min(engine.imageGetWidth(from), engine.imageGetWidth(to));
    const int height = std::min(engine.imageGetHeight(from), engine.imageGetHeight(to));
    std::vector<uint32_t> row(static_cast<size_t>(std::max(width, 0)));
    for (int y = 0; y < height && width > 0; ++y) {
        // A run asked to end shows nothing more: the rest of the picture is left as copied.
        if (Engine::stopSignalled()) break;
        const uint32_t* in = from->pixelAt(0, y);
        uint32_t* out = to->pixelAt(0, y);
        // A row is whole when its last pixel is there too (pixels lie in rows, one after another).
        if (!in || !out || !from->pixelAt(width - 1, y) || !to->pixelAt(width - 1, y)) continue;
        std::copy(in, in + width, row.begin());
        std::reverse_copy(row.begin(), row.end(), out);
    }
    if (lockedTo) engine.imageUnlock(to);
    if (lockedFrom) engine.imageUnlock(from);
}
