// Every name the game loads resolves in the generated data to a non-empty object of its kind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/text/Font.h"
#include "engine/scene/Image.h"
#include "tools/datagen/GeneratedData_helpers.h"

namespace {

using namespace gendata;

// The kinds a wanted name can have; problem() picks the check for each one.
enum class Kind { Sprite, Anim, Font, Text, Button, Slider, Checkbox, Textbox, Emitter, Sound, Music };

// One name the game loads, paired with the kind whose files and layout it must resolve to.
struct Wanted {
    Kind kind;
    const char* name;
};

// The names the game's code loads directly, by kind.
const Wanted kWanted[] = {
    // Sprites and images.
    {Kind::Sprite, "cursor"}, {Kind::Sprite, "background"}, {Kind::Sprite, "grid"}, {Kind::Sprite, "goal_marker"},
    {Kind::Sprite, "glorper_male"}, {Kind::Sprite, "glorper_shadow"}, {Kind::Sprite, "chomper"},
    {Kind::Sprite, "icecube"}, {Kind::Sprite, "time_base"}, {Kind::Sprite, "time_meter"},
    {Kind::Sprite, "time_marker"}, {Kind::Sprite, "score_base"}, {Kind::Sprite, "score_meter"},
    {Kind::Sprite, "score_marker"}, {Kind::Sprite, "chain_bar"}, {Kind::Sprite, "score_bar"},
    {Kind::Sprite, "food_glow"}, {Kind::Sprite, "bonus_glow"}, {Kind::Sprite, "talking_glorper"},
    {Kind::Sprite, "podium"}, {Kind::Sprite, "arrow/arrowheadne"}, {Kind::Sprite, "arrow/arrowheadnw"},
    {Kind::Sprite, "arrow/arrowheadse"}, {Kind::Sprite, "arrow/arrowheadsw"}, {Kind::Sprite, "arrow/cornernese"},
    {Kind::Sprite, "arrow/cornernwne"}, {Kind::Sprite, "arrow/cornernwsw"}, {Kind::Sprite, "arrow/cornerswse"},
    {Kind::Sprite, "arrow/straightnesw"}, {Kind::Sprite, "arrow/straightsenw"}, {Kind::Sprite, "lightning"},
    {Kind::Sprite, "lightning_glow"}, {Kind::Sprite, "raindrop"}, {Kind::Sprite, "cloud"},
    {Kind::Sprite, "cloudback"}, {Kind::Sprite, "cloudfront"}, {Kind::Sprite, "scoreboard"}, {Kind::Sprite, "scoreboard_time"},
    {Kind::Sprite, "ui/gameover"}, {Kind::Sprite, "menu_top"}, {Kind::Sprite, "menu_bottom"},
    {Kind::Sprite, "menu_slice"}, {Kind::Sprite, "splash_title"}, {Kind::Sprite, "splash_glow"},
    {Kind::Sprite, "title_logo"}, {Kind::Sprite, "title_sheen"},
    // Anims.
    {Kind::Anim, "fadein"}, {Kind::Anim, "fadeout"}, {Kind::Anim, "chain_text_slide"}, {Kind::Anim, "chain_bar_pulse"},
    {Kind::Anim, "glorper_walk_sw"}, {Kind::Anim, "glorper_walk_se"}, {Kind::Anim, "glorper_walk_ne"},
    {Kind::Anim, "glorper_walk_nw"}, {Kind::Anim, "ice_appear"}, {Kind::Anim, "food_fall"},
    {Kind::Anim, "food_fadein"}, {Kind::Anim, "food_points"}, {Kind::Anim, "bonus_pulse"}, {Kind::Anim, "fill_pulse"},
    {Kind::Anim, "levelend_pulse"}, {Kind::Anim, "raindrop_fall"}, {Kind::Anim, "cloud_move"},
    {Kind::Anim, "cloudcar_move_left"}, {Kind::Anim, "cloudcar_move_right"},
    {Kind::Anim, "logo_swipe"},
    // Fonts and texts.
    {Kind::Font, "cooper_glow"}, {Kind::Font, "cooper_glow_numbers"}, {Kind::Font, "default_font"},
    {Kind::Text, "chain_text"},
    {Kind::Text, "score_text"}, {Kind::Text, "scoreboard_level"}, {Kind::Text, "scoreboard_text1"},
    {Kind::Text, "scoreboard_text2"}, {Kind::Text, "scoreboard_text3"}, {Kind::Text, "scoreboard_percent"},
    {Kind::Text, "scoreboard_wingame"},
    // Widgets.
    {Kind::Button, "menu_button"}, {Kind::Button, "music_button"}, {Kind::Button, "tipbox_done"},
    {Kind::Button, "talk_done"}, {Kind::Button, "scoreboard_continue"}, {Kind::Button, "highscore_continue"},
    {Kind::Button, "play"}, {Kind::Button, "tutorial"}, {Kind::Button, "newgame"}, {Kind::Button, "continue"},
    {Kind::Button, "random"}, {Kind::Button, "resume"}, {Kind::Button, "retry"}, {Kind::Button, "highscore"},
    {Kind::Button, "options"}, {Kind::Button, "quit"}, {Kind::Button, "distributor"}, {Kind::Button, "done"},
    {Kind::Button, "resethelp"}, {Kind::Textbox, "tipbox"}, {Kind::Textbox, "talkbox"},
    {Kind::Slider, "sound_volume"}, {Kind::Slider, "music_volume"}, {Kind::Slider, "graphics_quality"},
    {Kind::Checkbox, "fullscreen"},
    // Emitters.
    {Kind::Emitter, "star_emitter"}, {Kind::Emitter, "dust_emitter"}, {Kind::Emitter, "snow_emitter"},
    {Kind::Emitter, "effects_star_emitter"}, {Kind::Emitter, "water_star_emitter"},
    {Kind::Emitter, "food_star_emitter"}, {Kind::Emitter, "food_trail_emitter"}, {Kind::Emitter, "ice_emitter"},
    {Kind::Emitter, "fireworks_emitter"},
    // The play screen's sound set, the effect sounds and the title sound.
    {Kind::Sound, "belch"}, {Kind::Sound, "bonus_appear"}, {Kind::Sound, "burger_blast"},
    {Kind::Sound, "button_down"}, {Kind::Sound, "button_up"}, {Kind::Sound, "celebrate"},
    {Kind::Sound, "chomper_bounce"}, {Kind::Sound, "chomper_loop"}, {Kind::Sound, "feeding_frenzy"},
    {Kind::Sound, "female_ouch"}, {Kind::Sound, "food_pop"}, {Kind::Sound, "frozen_foe"}, {Kind::Sound, "male_ouch"},
    {Kind::Sound, "mmm"}, {Kind::Sound, "glorper_eat1"}, {Kind::Sound, "glorper_eat2"},
    {Kind::Sound, "glorper_eat3"}, {Kind::Sound, "glorper_oof"}, {Kind::Sound, "pizza_party"},
    {Kind::Sound, "speedy_shoes"}, {Kind::Sound, "speedy_start"}, {Kind::Sound, "tasty"},
    {Kind::Sound, "turkey_time"}, {Kind::Sound, "water_loop"}, {Kind::Sound, "water_walls"}, {Kind::Sound, "yumm"},
    {Kind::Sound, "yummy"}, {Kind::Sound, "speedyshoeslightning"}, {Kind::Sound, "frozenfoestorm"},
    {Kind::Sound, "feedingfrenzypowerup"}, {Kind::Sound, "drip"}, {Kind::Sound, "cloudwhoosh"},
    {Kind::Sound, "foodtransform"}, {Kind::Sound, "foodbonus"}, {Kind::Sound, "openlogo"},
    // Songs besides the numbered ones of the settings.
    {Kind::Music, "frantic"}, {Kind::Music, "menuloop"}, {Kind::Music, "speedyshoes"}, {Kind::Music, "waterwalls"},
    {Kind::Music, "frozenfoe"}, {Kind::Music, "pizzaparty"}, {Kind::Music, "burgerblast"},
    {Kind::Music, "turkeytime"}, {Kind::Music, "feedingfrenzy"}, {Kind::Music, "levelcomplete"},
};

// Why a sprite would load empty, or "" when it shows at least one picture.
std::string spriteProblem(const std::string& name) {
    // An empty frame list is reported on its own, so a sprite with no frames is never taken as
    // passing.
    const auto frames = spriteFrames(name);
    if (frames.empty()) return "no frames";
    // Every frame is read, not just the first, so one broken frame anywhere in a sprite fails it.
    for (const std::string& f : frames) {
        const auto bytes = read("images/" + f + ".tga");
        TgaImage img;
        // A frame fails if its .tga file cannot be read, if either side is not positive, or if its
        // depth is not 32 bits.
        if (!readTga(bytes.data(), bytes.size(), f.c_str(), img) || img.width <= 0 || img.height <= 0 || img.bitDepth != 32)
            return "frame " + f + " is not a readable 32-bit picture";
    }
    // The empty string means no problem; each caller passes it up unchanged, and the tests compare
    // against it.
    return "";
}

// An anim passes if its .anm file parses and holds at least one track and a positive length.
std::string animProblem(const std::string& name) {
    const auto bytes = read("anims/" + name + ".anm");
    Anim anim(nullptr);
    // An empty read stops the check before parse is called, so a missing file and a malformed one
    // give the same message.
    if (bytes.empty() || !anim.parse(bytes.data(), bytes.size(), name.c_str())) return "no readable anim";
    return anim.trackCount() > 0 && anim.length_ > 0 ? "" : "no usable track";
}

// A font needs a readable .fnt file with a non-empty glyph table and a non-zero line height.
std::string fontProblem(const std::string& name) {
    const auto bytes = read("fonts/" + name + ".fnt");
    Font font(nullptr);
    if (bytes.empty() || !font.parse(bytes.data(), bytes.size(), name.c_str())) return "no readable font";
    if (font.tableSize() == 0 || font.lineHeight_ == 0) return "empty glyph table";
    // The font's glyph pictures are a sprite of the same name, so the font fails if that sprite
    // would load empty.
    return spriteProblem(name);
}

// Sprite names of a widget file, by the layout of its kind.
std::string widgetProblem(Kind kind, const std::string& name) {
    // Fields 0 to 7 are common to every widget, and the sprite names start at field 8.
    const auto w = words("ui/" + name + ".aui");
    // Field counts by kind: a button is 8+3+2=13, a checkbox 8+4+2=14, a slider 8+2+7=17, and a
    // textbox 8+1+1+4=14, where the extra 1 is its font name.
    size_t sprites = kind == Kind::Button ? 3 : (kind == Kind::Checkbox ? 4 : (kind == Kind::Slider ? 2 : 1));
    const size_t numbers = kind == Kind::Slider ? 7 : (kind == Kind::Textbox ? 4 : 2);
    const size_t need = 8 + sprites + (kind == Kind::Textbox ? 1 : 0) + numbers;
    // The field count must match exactly; a wrong count means the layout assumed for the sprite
    // indexes cannot be trusted.
    if (w.size() != need) return "has " + std::to_string(w.size()) + " fields, wants " + std::to_string(need);
    for (size_t i = 0; i < sprites; ++i)
        if (const std::string p = spriteProblem(w[8 + i]); !p.empty()) return w[8 + i] + ": " + p;
    // A textbox has one sprite at field 8, so field 9 holds its font name.
    if (kind == Kind::Textbox) return fontProblem(w[9]);
    return "";
}

// Dispatches on the kind and returns the first problem found, or "" when the name resolves.
std::string problem(const Wanted& want) {
    const std::string n = want.name;
    switch (want.kind) {
    case Kind::Sprite: return spriteProblem(n);
    case Kind::Anim: return animProblem(n);
    case Kind::Font: return fontProblem(n);
    case Kind::Text: {
        const auto w = words("text/" + n + ".atx");
        // A text file has exactly 16 fields, and field 13 names the font that draws it.
        if (w.size() != 16) return "text file has " + std::to_string(w.size()) + " fields";
        return fontProblem(w[13]);
    }
    case Kind::Button:
    case Kind::Slider:
    case Kind::Checkbox:
    case Kind::Textbox: return widgetProblem(want.kind, n);
    case Kind::Emitter: {
        const auto w = words("fx/" + n + ".afx");
        // An emitter file has exactly 26 fields: field 8 names its sprite, and field 9 names its
        // anim or holds "none".
        if (w.size() != 26) return "emitter file has " + std::to_string(w.size()) + " fields";
        // The anim's own problem text is replaced by this summary; "none" skips the anim check.
        if (w[9] != "none" && !animProblem(w[9]).empty()) return "its anim " + w[9] + " does not load";
        return spriteProblem(w[8]);
    }
    // Sounds and songs are only checked for presence; their contents are not read.
    case Kind::Sound: return exists("sounds/" + n + ".wav") ? "" : "no sound file";
    case Kind::Music: return exists("music/" + n + ".mid") ? "" : "no song file";
    }
    // Every enumerator returns inside the switch, so this line is reached only for a value outside
    // the enum.
    return "unknown kind";
}

TEST(GeneratedManifest, EveryNameTheGameLoadsResolves) {
    // Streaming the name makes a failure show which entry in the list did not resolve.
    for (const Wanted& w : kWanted) EXPECT_EQ(problem(w), "") << w.name;
}

TEST(GeneratedManifest, NamesFromTheGameSettingsResolve) {
    // Each count read here bounds the numbered keys below: foodN and pointsN, tileN, songN, and
    // tutorialN.
    const Settings game = readSettings("game.cfg");
    const int foods = getInt(game, "foodCount");
    // The food count must be exactly 16; each food needs a sprite under food/ and a positive
    // points value.
    EXPECT_EQ(foods, 16);
    for (int i = 0; i < foods; ++i) {
        const std::string name = get(game, "food" + std::to_string(i));
        EXPECT_EQ(spriteProblem("food/" + name), "") << "food " << i << " " << name;
        EXPECT_GT(getInt(game, "points" + std::to_string(i)), 0) << "food " << i;
    }
    // Exactly eight bonuses, bonus0 to bonus7, are checked, each against a sprite under bonuses/.
    for (int i = 0; i < 8; ++i) {
        const std::string name = get(game, "bonus" + std::to_string(i));
        EXPECT_EQ(spriteProblem("bonuses/" + name), "") << "bonus " << i << " " << name;
    }
    const int tiles = getInt(game, "tileCount");
    EXPECT_GT(tiles, 0);
    // With a tile count of 0 the loop still runs once, so a missing tile0 is reported along with
    // the failed count check.
    for (int i = 0; i < std::max(tiles, 1); ++i) {
        const std::string name = get(game, "tile" + std::to_string(i));
        EXPECT_EQ(spriteProblem("tiles/" + name), "") << "tile " << i << " " << name;
    }
    const int songs = getInt(game, "songCount");
    // There must be at least two songs so that a song other than the last one played can be
    // picked.
    EXPECT_GE(songs, 2) << "a random song other than the last one needs two";
    for (int i = 0; i < songs; ++i) {
        const std::string name = get(game, "song" + std::to_string(i));
        EXPECT_TRUE(exists("music/" + name + ".mid")) << "song " << i << " " << name;
    }
    // There are exactly 22 tips, talkMessage0 to talkMessage21, and none may be empty.
    for (int i = 0; i < 22; ++i) EXPECT_FALSE(get(game, "talkMessage" + std::to_string(i)).empty()) << "tip " << i;
    // Tutorials are numbered from 1 up to and including tutorialCount.
    for (int i = 1; i <= getInt(game, "tutorialCount"); ++i)
        EXPECT_FALSE(get(game, "tutorial" + std::to_string(i)).empty()) << "tutorial " << i;
    // The settings must turn the splash screen on.
    EXPECT_EQ(getInt(game, "showSplash"), 1);
}

TEST(GeneratedManifest, FrameCountsFitTheirUses) {
    const struct {
        const char* sprite;
        size_t atLeast;
    } cases[] = {{"glorper_male", 16}, {"chomper", 16}, {"talking_glorper", 2}, {"lightning", 4}};
    // These are the smallest frame counts the sprites' uses index into.
    for (const auto& c : cases) EXPECT_GE(spriteFrames(c.sprite).size(), c.atLeast) << c.sprite;
    // Every walk anim keeps activeFrame inside both creatures' frame lists, and the four walks
    // show four different frame groups.
    std::set<int> groups;
    for (const char* walk : {"glorper_walk_sw", "glorper_walk_se", "glorper_walk_ne", "glorper_walk_nw"}) {
        const auto bytes = read(std::string("anims/") + walk + ".anm");
        Anim anim(nullptr);
        ASSERT_TRUE(anim.parse(bytes.data(), bytes.size(), walk)) << walk;
        for (int t = 0; t < anim.trackCount(); ++t) {
            // Only tracks that drive activeFrame are checked; other tracks of the same anim are
            // skipped.
            if (std::string(anim.track(t).plugName) != "activeFrame") continue;
            for (const AnimKey& k : anim.track(t).keys) {
                // Keys must lie in [0, 16), since glorper_male and chomper each hold at least 16
                // frames.
                EXPECT_GE(k.value, 0.0f) << walk;
                EXPECT_LT(k.value, 16.0f) << walk;
            }
            // Frames form groups of four; for example, a first key of 5 falls in group 1. The four
            // walks must start in four different groups, one per direction.
            groups.insert(static_cast<int>(anim.track(t).keys.front().value) / 4);
        }
    }
    EXPECT_EQ(groups.size(), 4u);
}

}  // namespace
