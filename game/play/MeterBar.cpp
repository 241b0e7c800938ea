// The meter's glide and its per-frame repaint through the engine's sprites and images.
#include "game/play/MeterBar.h"

#include <algorithm>
#include <cstring>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/board/MirrorSprite.h"

// With rate 4 and a bar 200 pixels tall a step is 4 / 200 = 0.02, so a level of 0.5 gliding toward
// 1.0 becomes 0.52. At 0.99 the next step would pass 1.0, so 1.0 itself is returned, and the
// equality check then holds the level still on later frames.
float glideLevel(float level, float target, float rate, float height) {
    if (level == target) return level;
    // This guard keeps the step from dividing by zero or from pointing the wrong way on a negative
    // height.
    if (height <= 0.0f) return target;
    const float step = level < target ? rate / height : -rate / height;
    const float next = level + step;
    if ((step > 0.0f && next >= target) || (step < 0.0f && next <= target)) return target;
    return next;
}

// Rows are taken as packed, each starting width * 4 bytes after the one before it. The colour is
// copied low byte first, so a meterPixel value lands as blue, green, red, alpha: meterPixel(1, 0,
// 0) = 0xFFFF0000 is written as the bytes 00 00 FF FF.
void paintMeterRows(uint8_t* pixels, int width, int height, int bandTop, int fillTop, uint32_t band, uint32_t fill) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + rowBytes * static_cast<size_t>(y);
        // Only byte 3 is cleared, so these rows keep their old colour bytes but turn fully
        // transparent.
        if (y < bandTop) {
            for (int x = 0; x < width; ++x) row[4 * x + 3] = 0;
            continue;
        }
        const uint32_t colour = y < fillTop ? band : fill;
        const uint8_t bytes[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                  static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
        for (int x = 0; x < width; ++x) std::memcpy(row + 4 * x, bytes, 4);
    }
}

uint32_t meterPixel(float red, float green, float blue) {
    // Each channel is truncated, not rounded: 0.5 * 255 = 127.5 becomes 127.
    auto channel = [](float v) { return static_cast<uint32_t>(static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(blue) | (channel(green) << 8) | (channel(red) << 16) | 0xFF000000u;
}

// The meter, marker and fill are loaded while the base is the scene root, and the previous root is
// put back afterwards. setShown hides them all by hiding only the base. When mirrored, the loaded
// frame is copied mirrored into a fresh sprite and then released.
void MeterBar::load(const char* baseName, const char* meterName, const char* markerName, bool mirrored) {
    Shape* root = engine_.sceneGetRoot();
    if (!mirrored) {
        base_ = engine_.loadSprite(baseName);
    } else {
        Sprite* loaded = engine_.loadSprite(baseName);
        base_ = engine_.createSprite();
        mirrorSprite(engine_, loaded, base_);
        engine_.releaseSprite(loaded);
    }
    engine_.sceneSetRoot(base_);
    // The reference is loaded from the same image as the fill but stays hidden. update reads only
    // its height, and paints the fill sprite.
    reference_ = engine_.loadSprite(meterName);
    marker_ = engine_.loadSprite(markerName);
    fill_ = engine_.loadSprite(meterName);
    engine_.sceneSetRoot(root);
    engine_.shapeSetVisible(reference_, 0.0f);
}

void MeterBar::setShown(bool shown) {
    if (base_) engine_.shapeSetVisible(base_, shown ? 1.0f : 0.0f);
}

// With height 200, a level of 0.25 gives fillTop 150 and a trail of 0.5 gives bandTop 100. Rows 0
// to 99 turn transparent, rows 100 to 149 take the band and rows 150 to 199 take the fill. Here
// the trail is only ever raised to meet the level, so bandTop never lies below fillTop.
void MeterBar::update() {
    const float height = reference_ ? engine_.spriteGetHeight(reference_) : 0.0f;
    level_ = std::clamp(glideLevel(level_, target_, rate_, height), 0.0f, 1.0f);
    const int fillTop = static_cast<int>(height * (1.0f - level_));
    if (trail_ < level_) trail_ = level_;
    trail_ = std::min(trail_, 1.0f);
    const int bandTop = static_cast<int>(height * (1.0f - trail_));
    Image* image = fill_ ? engine_.spriteGetFrame(fill_, 0) : nullptr;
    // If the image does not lock, the level has already moved on this frame but the bar keeps its
    // last painting.
    if (!image || !engine_.imageLock(image)) return;
    uint8_t* pixels = engine_.imageGetPixels(image);
    if (pixels)
        paintMeterRows(pixels, engine_.imageGetWidth(image), engine_.imageGetHeight(image), bandTop, fillTop,
                       bandColour_, fillColour_);
    engine_.imageUnlock(image);
}

void MeterBar::release() {
    // Each pointer is nulled, so a later update finds no fill and returns before painting.
    for (Sprite** sprite : {&fill_, &reference_, &base_}) {
        if (*sprite) engine_.releaseSprite(*sprite);
        *sprite = nullptr;
    }
    marker_ = nullptr;
}
