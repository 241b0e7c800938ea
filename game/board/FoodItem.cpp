// Food items: kind, fall-in, glow and points text.
#include "game/board/FoodItem.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "game/board/BoardProjection.h"
#include "game/board/FoodType.h"
#include "game/board/RandomSource.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

// Keeps references only: the table and the random source must outlive the item.
FoodItem::FoodItem(Engine& engine, RandomSource& random, const FoodTypeTable& types)
    : Entity(engine), random_(random), types_(types) {}

// The sprite and shadow start empty; setKind(0) fills them from the table, and the empty-table
// guard matters because setKind then returns without copying any picture.
bool FoodItem::create() {
    if (types_.getFoodTypeCount() == 0) return false;
    sprite_ = engine_.createSprite();
    shadow_ = engine_.createSprite();
    glow_ = engine_.loadSprite(FixedString("food_glow"));
    engine_.shapeSetBlendFunc(glow_, 12);
    pointsText_ = engine_.createText();
    engine_.textSetFont(pointsText_, types_.getPointsFont());
    engine_.textSetJustify(pointsText_, 2);
    setKind(0);
    return true;
}

void FoodItem::unload() {
    engine_.releaseSprite(glow_);
    engine_.releaseSprite(sprite_);
    engine_.releaseSprite(shadow_);
    engine_.releaseText(pointsText_);
    glow_ = sprite_ = shadow_ = nullptr;
    pointsText_ = nullptr;
}

// With 5 kinds, setKind(7) takes kind 4 and setKind(-1) kind 0. Copying a picture leaves the nodes
// visible, so both are hidden again; only show() brings them back. A fresh phase starts the glow's
// bob at a random point.
void FoodItem::setKind(int kind) {
    if (types_.getFoodTypeCount() == 0) return;
    kind_ = std::clamp(kind, 0, types_.getFoodTypeCount() - 1);
    Sprite* picture = types_.get(kind_).sprite;
    engine_.spriteCopy(picture, sprite_, false);
    engine_.spriteCopy(picture, shadow_, false);
    engine_.shapeSetVisible(sprite_, 0.0f);
    engine_.shapeSetVisible(shadow_, 0.0f);
    engine_.spriteSetColor(shadow_, 0.0f, 0.0f, 0.0f, 0.4f);
    phase_ = random_.randomFloat(0.0f, 1.0f);
}

// active_ is set at once, but canBeEaten stays false until the fall anim ends.
void FoodItem::show() {
    Entity::show();
    engine_.nodePlayAnim(sprite_, types_.getFallAnim());
    engine_.nodePlayAnim(shadow_, types_.getShadowFadeIn());
    active_ = true;
}

// The glow is switched off first so it fades out through its anim instead of staying lit on a
// hidden food.
void FoodItem::hide() {
    glowOff();
    Entity::hide();
    active_ = false;
}

// A food still falling (its sprite animated) cannot be eaten.
bool FoodItem::canBeEaten() { return active_ && !engine_.nodeIsAnimated(sprite_); }

// The guard keeps repeated calls from restarting the fade-in every frame.
void FoodItem::glowOn() {
    if (glowing_) return;
    engine_.nodePlayAnim(glow_, types_.getGlowOn());
    glowing_ = true;
}

void FoodItem::glowOff() {
    if (!glowing_) return;
    engine_.nodePlayAnim(glow_, types_.getGlowOff());
    glowing_ = false;
}

// The phase grows one per second, so a bob lasts two seconds and spans -12 to -2 pixels; only a
// glowing, active food moves its glow.
void FoodItem::animate() {
    phase_ += engine_.getFrameDelta();
    if (!isVisible()) {
        engine_.shapeSetVisible(glow_, 0.0f);
        return;
    }
    if (glowing_ && active_) {
        const float bob = std::sin(phase_ * 180.0f * kDegreesToRadians) * 5.0f - 7.0f;
        moveSpriteToCell(engine_, cell_, glow_, 0.0f, bob, 1.0f);
    }
}

// Depth -100 puts the popup in front of every cell's sprite, whose depths run -10 to -26.
void FoodItem::showPoints(int amount) {
    const FoodType& type = types_.get(kind_);
    engine_.shapeSetColor(pointsText_, type.colorR, type.colorG, type.colorB, 1.0f);
    const ScreenPoint p = cellScreenPoint(cell_);
    engine_.shapeSetPosX(pointsText_, p.x);
    engine_.shapeSetPosY(pointsText_, p.y);
    engine_.shapeSetDepth(pointsText_, -100.0f);
    FixedString text;
    text.format("%d", amount);
    engine_.textSetText(pointsText_, text);
    engine_.nodePlayAnim(pointsText_, types_.getPointsAnim());
}

// An empty table answers the blank record, so points are 0 and the colors black.
int FoodItem::getPoints() const { return types_.get(kind_).points; }
float FoodItem::getColorR() const { return types_.get(kind_).colorR; }
float FoodItem::getColorG() const { return types_.get(kind_).colorG; }
float FoodItem::getColorB() const { return types_.get(kind_).colorB; }
