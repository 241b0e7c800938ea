// Widget files: buttons, sliders, the check box and the two text boxes.
#include <string>

#include "Authors.h"
#include "Layout.h"

namespace datagen {

namespace {

// Writes the placement line "x y depth 0 1 1 visible"; the fixed 0 1 1 is the same for every
// widget written here.
std::string place(float x, float y, float depth, float visible = 1) {
    return num(x) + " " + num(y) + " " + num(depth) + " 0 1 1 " + num(visible) + "\n";
}

}  // namespace

// Each button file lists its name, its placement, the three image names up, down and over, built
// from ui/button_<name>, and its size.
void authorWidgets(DataSet& data) {
    for (const ButtonLook& b : kButtons) {
        const std::string base = std::string("ui/button_") + b.name;
        std::string text = std::string(b.name) + "\n" + place(b.x, b.y, b.depth);
        text += base + "_up\n" + base + "_down\n" + base + "_over\n";
        text += std::to_string(b.width) + " " + std::to_string(b.height) + "\n";
        data.addText(std::string("ui/") + b.name + ".aui", text);
    }

    const struct {
        const char* name;
        float y;
    } sliders[] = {{"sound_volume", 70}, {"music_volume", 122}, {"graphics_quality", 174}};
    // The sliders sit 52 px apart, and the check box below continues the same step at y 226.
    for (const auto& s : sliders) {
        std::string text = std::string(s.name) + "\n" + place(kControlX, s.y, -20);
        text += std::string("ui/slider_") + s.name + "\nui/slider_knob\n";
        text += std::to_string(kControlWidth) + " " + std::to_string(kControlHeight) + "\n";
        text += std::to_string(kKnobWidth) + " " + std::to_string(kKnobHeight) + "\n";
        text += std::to_string(kSliderMinX) + " " + std::to_string(kSliderMaxX) + "\n";
        // The last line is half the control height, using integer division.
        text += std::to_string(kControlHeight / 2) + "\n";
        data.addText(std::string("ui/") + s.name + ".aui", text);
    }

    std::string check = "fullscreen\n" + place(kControlX, 226, -20);
    check += "ui/check_fullscreen_up\nui/check_fullscreen_down\nui/check_fullscreen_over\nui/check_mark\n";
    check += std::to_string(kControlWidth) + " " + std::to_string(kControlHeight) + "\n";
    data.addText("ui/fullscreen.aui", check);

    // The talker's box is centred by the game; the tip panel's sits right of the podium.
    std::string tip = "tipbox\n" + place(0, 0, -1950);
    // The written width is the box width less the text inset on both sides, and the inset follows
    // on the next line.
    tip += "ui/tipbox\ncooper_glow\n" + std::to_string(kTipboxWidth - 2 * kTipboxTextX) + " " +
           std::to_string(kTipboxHeight) + "\n";
    tip += std::to_string(kTipboxTextX) + " " + std::to_string(kTipboxTextY) + "\n";
    data.addText("ui/tipbox.aui", tip);
    std::string talk = "talkbox\n" + place(190, 236, -1950);
    // The talk box's text width is its width less 60, and its inset is the fixed 40 18.
    talk += "ui/talkbox\ncooper_glow\n" + std::to_string(kTalkboxWidth - 60) + " " + std::to_string(kTalkboxHeight) +
            "\n";
    talk += "40 18\n";
    data.addText("ui/talkbox.aui", talk);
}

// Each emitter becomes an .afx text file with one value per line or rows of three numbers, the
// third written as 0. Every emitter here uses the same motion, "gravity".
void authorEmitters(DataSet& data) {
    struct Emitter {
        const char* name;
        float depth;
        const char* texture;
        float life, lifeVar;
        float posVarX, posVarY;
        float dirX, dirY, dirVarX, dirVarY;
        float accelY;
        const char* motion;
    };
    // Values follow the struct order: name, depth, texture, life, life variation, position
    // variation x and y, direction x and y, direction variation x and y, vertical acceleration and
    // motion.
    const Emitter emitters[] = {
        {"star_emitter", -600, "fx/star", 0.8f, 0.3f, 6, 6, 0, -2.0f, 3.5f, 3.0f, 0.18f, "gravity"},
        {"dust_emitter", -30, "fx/dust", 0.5f, 0.2f, 6, 2, 0, -0.4f, 0.9f, 0.3f, 0.0f, "gravity"},
        {"snow_emitter", -5000, "fx/snow", 1.1f, 0.3f, 3, 2, 0, 2.6f, 0.7f, 0.5f, 0.03f, "gravity"},
        {"effects_star_emitter", -5000, "fx/star", 1.0f, 0.3f, 8, 8, 0, -2.5f, 5.0f, 4.0f, 0.2f, "gravity"},
        {"water_star_emitter", -5000, "fx/drop", 0.7f, 0.2f, 8, 3, 0, -3.0f, 2.5f, 1.5f, 0.3f, "gravity"},
        {"food_star_emitter", -5000, "fx/sparkle", 0.7f, 0.2f, 6, 6, 0, -1.5f, 3.0f, 3.0f, 0.1f, "gravity"},
        {"food_trail_emitter", -5000, "fx/sparkle", 0.4f, 0.1f, 3, 3, 0, 0, 0.5f, 0.5f, 0.0f, "gravity"},
        {"ice_emitter", -5000, "fx/ice", 0.9f, 0.3f, 10, 10, 0, -2.0f, 4.0f, 4.0f, 0.25f, "gravity"},
        {"fireworks_emitter", -120, "fx/spark", 1.2f, 0.4f, 2, 2, 0, 0, 5.0f, 5.0f, 0.12f, "gravity"},
    };
    for (const Emitter& e : emitters) {
        std::string t = std::string(e.name) + "\n0 0 " + num(e.depth) + " 0 1 1 1\n";
        // The line after the texture is the fixed word "none" for every emitter.
        t += std::string(e.texture) + "\nnone\n";
        t += "0 " + num(e.life) + " " + num(e.lifeVar) + "\n";  // rate 0: emits only when asked
        t += num(e.posVarX) + " " + num(e.posVarY) + " 0\n";
        t += num(e.dirX) + " " + num(e.dirY) + " 0\n";
        t += num(e.dirVarX) + " " + num(e.dirVarY) + " 0\n";
        t += "0 " + num(e.accelY) + " 0\n";
        t += std::string(e.motion) + "\n";
        data.addText(std::string("fx/") + e.name + ".afx", t);
    }
}

// Each .atx file lists the name, a placement line laid out like place(), a colour with alpha 1,
// the fixed words "normal" and "cooper_glow", the justification and a placeholder word.
void authorTexts(DataSet& data) {
    struct TextFile {
        const char* name;
        float x, y, depth, visible;
        float r, g, b;
        const char* justify;
        const char* text;  // one word: the game sets the real text
    };
    // chain_text and scoreboard_percent are written with visible set to 0, and the rest with 1.
    const TextFile texts[] = {
        // Centred in the banner's bar (chain_bar, 56 high at y 200).
        {"chain_text", -220, 212, -950, 0, 1.0f, 0.9f, 0.25f, "center", "MULTIGLORP!"},
        {"score_text", 320, 16, -60, 1, 1, 1, 1, "center", "0"},
        {"scoreboard_level", 200, 18, -30, 1, 1.0f, 0.95f, 0.6f, "center", "Level"},
        {"scoreboard_text1", 356, 84, -30, 1, 1, 1, 1, "right", "0"},
        {"scoreboard_text2", 356, 130, -30, 1, 1, 1, 1, "right", "0"},
        {"scoreboard_text3", 356, 188, -30, 1, 1.0f, 0.9f, 0.3f, "right", "0"},
        {"scoreboard_percent", 320, 350, -30, 0, 1, 1, 1, "center", "Game"},
        {"scoreboard_wingame", 320, 60, -60, 1, 1.0f, 0.95f, 0.5f, "center", "Congratulations!!!"},
    };
    for (const TextFile& t : texts) {
        std::string s = std::string(t.name) + "\n";
        s += num(t.x) + " " + num(t.y) + " " + num(t.depth) + " 0 1 1 " + num(t.visible) + "\n";
        s += num(t.r) + " " + num(t.g) + " " + num(t.b) + " 1\nnormal\ncooper_glow\n";
        s += std::string(t.justify) + "\n" + t.text + "\n";
        data.addText(std::string("text/") + t.name + ".atx", s);
    }
}

}  // namespace datagen
