// The kinds of food: points, picture and tint of each, read from the game's settings into one
// table that every food item shares, with the resources all food items use.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/FixedString.h"

class Anim;
class Engine;
class Font;
class Sprite;

// A level allows at most this many kinds (one flag each); kinds past it are never loaded.
constexpr int kMaxFoodKinds = 16;
using FoodAllowance = std::array<bool, kMaxFoodKinds>;

struct FoodType {
    int32_t points = 0;
    FixedString name;  // "food/<name>": the sprite path
    Sprite* sprite = nullptr;
    float colorR = 0.0f;
    float colorG = 0.0f;
    float colorB = 0.0f;
};

class FoodTypeTable {
public:
    explicit FoodTypeTable(Engine& engine) : engine_(engine) {}
    FoodTypeTable(const FoodTypeTable&) = delete;
    FoodTypeTable& operator=(const FoodTypeTable&) = delete;

    // Loads the shared anims and font, then one record per "food%d" up to "foodCount" (at most
    // kMaxFoodKinds).
    void loadFoodTypes();
    // Copies the record in and loads its sprite from its name.
    void add(const FoodType& type);
    int getFoodTypeCount() const { return static_cast<int>(types_.size()); }
    // Kind clamped into the table; an empty table answers a blank record.
    const FoodType& get(int kind) const;

    Anim* getFallAnim() const { return fall_; }
    Anim* getShadowFadeIn() const { return shadowFadeIn_; }
    Anim* getGlowOn() const { return glowOn_; }
    Anim* getGlowOff() const { return glowOff_; }
    Anim* getPointsAnim() const { return points_; }
    Font* getPointsFont() const { return font_; }

private:
    Engine& engine_;
    std::vector<FoodType> types_;
    Anim* fall_ = nullptr;
    Anim* shadowFadeIn_ = nullptr;
    Anim* glowOn_ = nullptr;
    Anim* glowOff_ = nullptr;
    Anim* points_ = nullptr;
    Font* font_ = nullptr;
};
