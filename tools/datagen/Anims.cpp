// Keyframe anims: screen fades, banners, walk cycles, food and effect motion.
#include <string>
#include <utility>
#include <vector>

#include "Authors.h"

namespace datagen {

namespace {

struct Track {
    const char* plug;
    std::vector<std::pair<double, double>> keys;  // time, value
};

void anim(DataSet& data, const std::string& name, bool looping, const std::vector<Track>& tracks) {
    std::string text = std::to_string(tracks.size()) + " " + (looping ? "1" : "0") + "\n";
    for (const Track& t : tracks) {
        text += std::string(t.plug) + "\n" + std::to_string(t.keys.size()) + "\n";
        for (const auto& [time, value] : t.keys) text += num(time) + " " + num(value) + "\n";
    }
    data.addText("anims/" + name + ".anm", text);
}

// Shown for the whole of [0, end], hidden exactly at the end.
Track showUntil(double end) { return {"visible", {{0, 1}, {end - 0.01, 1}, {end, 0}}}; }
Track shown(double end) { return {"visible", {{0, 1}, {end, 1}}}; }

}  // namespace

void authorAnims(DataSet& data) {
    anim(data, "fadein", false, {shown(0.5), {"colorA", {{0, 0}, {0.5, 1}}}});
    anim(data, "fadeout", false, {showUntil(0.5), {"colorA", {{0, 1}, {0.5, 0}}}});

    anim(data, "chain_text_slide", false,
         {showUntil(2.0), {"posX", {{0, -220}, {0.35, 320}, {1.6, 320}, {2.0, 880}}}});
    anim(data, "chain_bar_pulse", false, {showUntil(2.0), {"colorA", {{0, 0}, {0.3, 0.9}, {1.6, 0.9}, {2.0, 0}}}});

    // Four frames per direction (the creatures' frame order: south-west, north-east, north-west,
    // south-east); the anim is played at four times its speed, one cycle per step.
    const struct {
        const char* name;
        double first;
    } walks[4] = {{"glorper_walk_sw", 0}, {"glorper_walk_ne", 4}, {"glorper_walk_nw", 8}, {"glorper_walk_se", 12}};
    for (const auto& w : walks) anim(data, w.name, true, {{"activeFrame", {{0, w.first}, {1, w.first + 3.999}}}});

    anim(data, "ice_appear", false,
         {shown(0.45), {"colorA", {{0, 0}, {0.3, 0.9}, {0.45, 0.9}}},
          {"offsetY", {{0, -40}, {0.25, 0}, {0.33, -5}, {0.45, 0}}}});
    anim(data, "food_fall", false,
         {{"offsetY", {{0, -260}, {0.42, 0}, {0.52, -12}, {0.62, 0}}}, {"colorA", {{0, 0}, {0.2, 1}, {0.62, 1}}}});
    anim(data, "food_fadein", false, {{"colorA", {{0, 0}, {0.62, 0.4}}}});
    anim(data, "food_points", false,
         {showUntil(1.1), {"offsetY", {{0, 0}, {1.1, -46}}}, {"colorA", {{0, 1}, {0.7, 1}, {1.1, 0}}}});
    anim(data, "bonus_pulse", true, {shown(1.0), {"colorA", {{0, 0.35}, {0.5, 0.9}, {1.0, 0.35}}}});

    anim(data, "fill_pulse", false, {showUntil(3.0), {"colorA", {{0, 0}, {0.3, 0.6}, {2.6, 0.6}, {3.0, 0}}}});
    anim(data, "levelend_pulse", false, {showUntil(8.0), {"colorA", {{0, 0}, {0.6, 0.55}, {7.2, 0.55}, {8.0, 0}}}});
    anim(data, "raindrop_fall", false, {showUntil(1.0), {"offsetY", {{0, -330}, {1.0, 0}}}});
    anim(data, "cloud_move", false,
         {showUntil(3.0), {"offsetX", {{0, -70}, {3.0, 70}}}, {"colorA", {{0, 0}, {0.4, 1}, {2.6, 1}, {3.0, 0}}}});
    // The back car arrives from the right, slows by the exit cell (7, 7) for the pick-up, and leaves
    // up and to the left; the mirrored front car crosses back to the right.
    anim(data, "cloudcar_move_left", false,
         {showUntil(3.6), {"posX", {{0, 720}, {1.3, 262}, {2.1, 222}, {3.6, -330}}},
          {"posY", {{0, 290}, {1.3, 296}, {2.1, 290}, {3.6, 110}}}});
    anim(data, "cloudcar_move_right", false,
         {showUntil(2.8), {"posX", {{0, -330}, {2.8, 720}}}, {"posY", {{0, 120}, {1.4, 150}, {2.8, 100}}}});
    anim(data, "logo_swipe", false, {shown(2.6), {"posX", {{0, -160}, {0.4, -160}, {2.6, 560}}}});
}

}  // namespace datagen
