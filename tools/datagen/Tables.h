// The game's shared tables: food kinds, bonus items, tile sets, gradients and the sound and song names.
#pragma once

#include <array>
#include <string>

namespace datagen {

struct FoodKind {
    const char* name;
    int points;
    int r, g, b;  // tint of the points text and of the eat burst
};

// Kinds in spawn order: far cells get the later kinds. Kinds 11, 13 and 14 are what the pizza,
// burger and turkey bonuses turn food into.
// Points are on the scale of the high-score table (100,000 to 300,000) and of the random mode's
// retry, which asks 1,000 points less: a food is worth a hundred points or more.
inline constexpr std::array<FoodKind, 16> kFoods = {{
    {"apple", 100, 255, 80, 70},       {"cherries", 150, 230, 40, 80},   {"strawberry", 200, 255, 90, 110},
    {"banana", 250, 255, 225, 70},     {"grapes", 300, 190, 110, 255},   {"orange", 350, 255, 160, 40},
    {"carrot", 400, 255, 130, 30},     {"cheese", 500, 255, 215, 90},    {"donut", 600, 255, 130, 200},
    {"cupcake", 700, 255, 170, 220},   {"cookie", 800, 220, 170, 110},   {"pizza", 1200, 255, 120, 60},
    {"icecream", 900, 170, 230, 255},  {"burger", 1400, 230, 160, 80},   {"turkey", 1600, 240, 180, 110},
    {"cake", 2000, 255, 240, 160},
}};

// The eight bonus items in bonus order; the last is the goal.
inline constexpr std::array<const char*, 8> kBonuses = {"speedyshoes", "waterwalls", "frozenfoe", "pizza",
                                                        "burger",      "turkey",     "frenzy",    "goal"};

inline constexpr std::array<const char*, 5> kTiles = {"rock", "crate", "bush", "brick", "crystal"};

struct Gradient {
    int top[3];
    int bottom[3];
};

// Board tints, from the top row of the screen to the bottom.
inline constexpr std::array<Gradient, 8> kGradients = {{
    {{150, 235, 130}, {60, 170, 90}},   // meadow
    {{255, 225, 140}, {235, 150, 70}},  // sand
    {{170, 220, 255}, {80, 140, 230}},  // lagoon
    {{255, 190, 220}, {200, 110, 190}}, // candy
    {{220, 255, 240}, {110, 200, 190}}, // mint
    {{255, 200, 150}, {210, 100, 90}},  // sunset
    {{230, 230, 255}, {140, 140, 220}}, // dusk
    {{240, 255, 170}, {150, 200, 60}},  // lime
}};

// The play screen's sound set, the effect sounds and the title sound.
inline constexpr std::array<const char*, 27> kPlaySounds = {
    "belch",         "bonus_appear", "burger_blast", "button_down",  "button_up",    "celebrate",   "chomper_bounce",
    "chomper_loop",  "feeding_frenzy", "female_ouch", "food_pop",    "frozen_foe",   "male_ouch",   "mmm",
    "glorper_eat1",  "glorper_eat2", "glorper_eat3", "glorper_oof",  "pizza_party",  "speedy_shoes", "speedy_start",
    "tasty",         "turkey_time",  "water_loop",   "water_walls",  "yumm",         "yummy"};
inline constexpr std::array<const char*, 7> kEffectSounds = {
    "speedyshoeslightning", "frozenfoestorm", "feedingfrenzypowerup", "drip", "cloudwhoosh", "foodtransform",
    "foodbonus"};

inline constexpr int kSongCount = 4;
inline constexpr std::array<const char*, 7> kBonusSongs = {"speedyshoes", "waterwalls",  "frozenfoe",   "pizzaparty",
                                                           "burgerblast", "turkeytime", "feedingfrenzy"};

// Board projection: the screen point of a cell's centre.
inline float cellX(int x, int y) { return 322.0f + (x - y) * 35.5f; }
inline float cellY(int x, int y) { return 105.0f + (x + y) * 18.0f + 0.1f * x; }

}  // namespace datagen
