// A piece of food on the board: falls in when shown, glows while it lies on the previewed route,
// shows its points when eaten.
#pragma once

#include "game/board/Entity.h"

class FoodTypeTable;
class RandomSource;
class Text;

class FoodItem : public Entity {
public:
    FoodItem(Engine& engine, RandomSource& random, const FoodTypeTable& types);

    // Makes the nodes and takes kind 0. False (and nothing made) while the table is empty, since
    // a food needs a kind to show.
    [[nodiscard]] bool create();
    void unload() override;
    void show() override;
    void hide() override;

    // Kind clamped into the table; sprite and shadow take that kind's picture and are hidden.
    void setKind(int kind);
    int getKind() const { return kind_; }
    // On the board and finished falling.
    bool canBeEaten();
    bool isActive() const { return active_; }
    bool isGlowing() const { return glowing_; }
    void glowOn();
    void glowOff();
    // Once per drawn frame: the glow bobs over the food while it glows.
    void animate();
    // The popup over the food's cell says `amount`: what eating it adds to the score.
    void showPoints(int amount);

    int getPoints() const;
    float getColorR() const;
    float getColorG() const;
    float getColorB() const;
    Sprite* getGlow() const { return glow_; }
    Text* getPointsText() const { return pointsText_; }

private:
    RandomSource& random_;
    const FoodTypeTable& types_;
    int kind_ = 0;
    float phase_ = 0.0f;  // seconds; drives the glow's bob
    bool active_ = false;
    bool glowing_ = false;
    Sprite* glow_ = nullptr;
    Text* pointsText_ = nullptr;
};
