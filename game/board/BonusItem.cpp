// Bonus items: appearance, bob and effect timer.
#include "game/board/BonusItem.h"

#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/board/RandomSource.h"

namespace {
// Turns the degree argument built in getBob into the radians std::sin takes.
constexpr float kDegreesToRadians = 0.017453292f;
}

// A random start, so bonuses made together do not bob in step.
BonusItem::BonusItem(Engine& engine, RandomSource& random) : Entity(engine) {
    phase_ = random.randomFloat(0.0f, 1.0f);
}

// Ends hidden, so a freshly loaded bonus stays off screen until show() is called.
void BonusItem::load(const FixedString& name) {
    sprite_ = engine_.loadSprite(name);
    shadow_ = engine_.createSprite();
    engine_.spriteCopy(sprite_, shadow_, false);
    engine_.spriteSetColor(shadow_, 0.0f, 0.0f, 0.0f, 0.5f);
    glow_ = engine_.loadSprite(FixedString("bonus_glow"));
    appearAnim_ = engine_.loadAnim(FixedString("fadein"));
    pulseAnim_ = engine_.loadAnim(FixedString("bonus_pulse"));
    hide();
}

void BonusItem::unload() {
    engine_.releaseAnim(appearAnim_);
    engine_.releaseAnim(pulseAnim_);
    engine_.releaseSprite(sprite_);
    engine_.releaseSprite(glow_);
    appearAnim_ = pulseAnim_ = nullptr;
    sprite_ = glow_ = nullptr;
}

// The glow goes to its cell first, 15 pixels lower and one depth step further than placeSprite's,
// so it starts the pulse already under the bonus.
void BonusItem::show() {
    moveSpriteToCell(engine_, cell_, glow_, 0.0f, 15.0f, 1.0f);
    engine_.shapeSetVisible(sprite_, 1.0f);
    engine_.shapeSetVisible(glow_, 1.0f);
    engine_.nodePlayAnim(sprite_, appearAnim_);
    engine_.nodePlayAnim(glow_, pulseAnim_);
    engine_.shapeSetVisible(shadow_, 1.0f);
    visible_ = true;
}

void BonusItem::hide() {
    engine_.nodeStopAnim(glow_);
    engine_.shapeSetVisible(glow_, 0.0f);
    engine_.shapeSetVisible(sprite_, 0.0f);
    engine_.shapeSetVisible(shadow_, 0.0f);
    visible_ = false;
}

// phase_ * 180 degrees repeats every 2 units of phase, and animate adds 2 per second, so one bob
// lasts a second; phase 0.5 gives -12 and phase 1.5 gives -28.
float BonusItem::getBob() const { return std::sin(phase_ * 180.0f * kDegreesToRadians) * kBobReach + kBobCentre; }

bool BonusItem::pictureShowsAt(ScreenPoint point) const {
    if (!visible_ || !sprite_ || engine_.shapeGetVisible(sprite_) == 0.0f) return false;
    Image* frame = engine_.spriteGetFrameImage(sprite_);
    if (!frame) return false;
    // The raster draws an unturned picture from its position cut to whole pixels.
    const int left = static_cast<int>(engine_.shapeGetPosX(sprite_) + engine_.shapeGetOffsetX(sprite_));
    const int top = static_cast<int>(engine_.shapeGetPosY(sprite_) + engine_.shapeGetOffsetY(sprite_));
    // floor rather than a cast: a point at x -0.5 must fall to column -1 and miss, not truncate to
    // column 0 and hit.
    const int x = static_cast<int>(std::floor(point.x)) - left;
    const int y = static_cast<int>(std::floor(point.y)) - top;
    if (x < 0 || y < 0 || x >= engine_.imageGetWidth(frame) || y >= engine_.imageGetHeight(frame)) return false;
    return engine_.imageGetPixelA(frame, x, y) > 0.0f;
}

// The glow is placed anew every frame at the bob plus 15 pixels, one depth step behind show's
// placement; a hidden bonus forces all three nodes off, whatever their anims left on.
void BonusItem::animate() {
    phase_ += 2.0f * engine_.getFrameDelta();
    moveSpriteToCell(engine_, cell_, glow_, 0.0f, getBob() + 15.0f, 2.0f);
    if (!isVisible()) {
        engine_.shapeSetVisible(glow_, 0.0f);
        engine_.shapeSetVisible(sprite_, 0.0f);
        engine_.shapeSetVisible(shadow_, 0.0f);
    }
}

// Ten seconds after startEffect the time reaches zero or a little below; any value not above zero
// reads as not busy.
void BonusItem::tick() {
    if (effectTime_ > 0.0f) effectTime_ -= engine_.getStepTime();
}
