// A bonus standing on the board: fades in, bobs under a pulsing glow, and times its effect
// once taken.
#pragma once

#include "game/board/Entity.h"

class Anim;
class RandomSource;

class BonusItem : public Entity {
public:
    BonusItem(Engine& engine, RandomSource& random);

    // Sprite and a black half-transparent shadow from the sprite of that name, glow and anims;
    // hidden until shown.
    void load(const FixedString& name) override;
    void unload() override;
    void show() override;
    void hide() override;

    // Once per drawn frame.
    void animate();
    // How far the bonus floats above its cell now (the play screen lifts sprite and shadow by it).
    float getBob() const;
    // Shown, and its picture, where it stands now, has a pixel that is not wholly transparent at
    // this screen point (whole pixels, as the raster places the picture).
    bool pictureShowsAt(ScreenPoint point) const;
    // The bob's range: getBob() stays within kBobCentre +- kBobReach pixels.
    static constexpr float kBobCentre = -20.0f;
    static constexpr float kBobReach = 8.0f;
    // Once per fixed step: the effect's time runs down.
    void tick();
    void startEffect() { effectTime_ = 10.0f; }
    // A level's end ends its bonuses: none runs on into the next level, where it would keep its
    // item from being offered.
    void endEffect() { effectTime_ = 0.0f; }
    float getEffectTime() const { return effectTime_; }
    // Shown, or its effect still running: not offered again.
    bool isBusy() const { return isVisible() || effectTime_ > 0.0f; }
    Sprite* getGlow() const { return glow_; }

private:
    Anim* appearAnim_ = nullptr;
    Anim* pulseAnim_ = nullptr;
    Sprite* glow_ = nullptr;
    float phase_ = 0.0f;
    float effectTime_ = 0.0f;
};
