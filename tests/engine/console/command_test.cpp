// The command interpreter against a started headless engine: one table per argument pattern,
// every command of the table reachable and run, aliases, comments and the error lines.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console_support.h"
#include "engine/anim/Anim.h"
#include "engine/console/CommandInterpreter.h"
#include "engine/facade/EngineCommands.h"
#include "engine/music/Music.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/settings/ConfigStore.h"
#include "engine/sound/Sound.h"
#include "engine/text/Font.h"
#include "engine/text/TextNode.h"

namespace {

// One interpreter check. The setup lines run first and each must answer true. Then `line` runs,
// and both its answer and every line it printed are compared. The cases of one table share the
// engine, so later cases rely on nodes that earlier ones made.
struct Case {
    const char* name;
    std::vector<std::string> setup;  // lines run first, each expected to succeed
    std::string line;
    bool answer;
    std::vector<std::string> output;  // exactly the lines printed by `line`
};

class CommandTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startEngine(false);
    }
    // Runs the cases in order against one engine, so nodes made by an earlier case stay for the
    // later ones. A setup line that answers false stops the remaining cases through ASSERT_TRUE.
    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            for (const std::string& s : c.setup) ASSERT_TRUE(run(s)) << c.name << ": " << s;
            // Drains what the setup lines printed, so `output` is compared only with what `line`
            // itself prints.
            printed();
            EXPECT_EQ(run(c.line), c.answer) << c.name;
            EXPECT_EQ(printed(), c.output) << c.name;
        }
    }
};

// The first cases show that one blank after the word ends it. A second blank is taken as argument
// text, which a command without arguments refuses with the same error line that an unknown word
// gets.
TEST_F(CommandTest, WithoutArguments) {
    runCases({
        {"pause runs", {}, "pause", true, {}},
        {"one blank is the word's end", {}, "pause ", true, {}},
        {"two blanks are argument text", {}, "pause  ", false, {"Error executing \"pause  \"."}},
        {"quit now", {}, "quit now", false, {"Error executing \"quit now\"."}},
        {"node count", {}, "sceneGetNodeCount", true, {"Result: 0"}},
        {"time", {}, "getTime", true, {"Result: 0.000000"}},
        {"statistics", {}, "printStats", true, {"MEMORY ALLOCATED:\t\t4294967295"}},
        {"unknown word", {}, "jumpAround", false, {"Error executing \"jumpAround\"."}},
    });
    // "quit" reaches the listener's onQuit. None of the table's lines did, and one "quit" raises
    // the count to exactly one.
    EXPECT_EQ(listener_.quits, 0);
    EXPECT_TRUE(run("quit"));
    EXPECT_EQ(listener_.quits, 1);
}

// The first case sets the framerate to 30 and shows that items beyond the signature are ignored.
// Too few items, or an item that is not a number, makes the line fail.
TEST_F(CommandTest, Numbers) {
    runCases({
        {"extra item ignored", {}, "setFramerate 30 40", true, {}},
        {"not a number", {}, "setFramerate fast", false, {"Error executing \"setFramerate fast\"."}},
        {"missing", {}, "setFramerate", false, {"Error executing \"setFramerate\"."}},
        {"three of four", {}, "setGradientStart 1 1 1", false, {"Error executing \"setGradientStart 1 1 1\"."}},
        {"four of four", {}, "setGradientEnd 1 0.5 0 1", true, {}},
    });
    // Still 30 from the first case: the failing lines after it changed nothing.
    EXPECT_EQ(e().getFramerate(), 30);
    // Numbers beyond an int are held to its range, never wrapped into a small one.
    const struct {
        const char* line;
        int framerate;
    } wide[] = {{"setFramerate 4294967297", 1000}, {"setFramerate 99999999999999", 1000},
                {"setFramerate -4294967295", 0}, {"setFramerate 45", 45}};
    // Each oversized value still answers true. 4294967297 would wrap to 1 as a 32-bit int but is
    // expected as 1000, the same value as the far larger 99999999999999. -4294967295 lands on 0,
    // and 45 inside the range passes unchanged.
    for (const auto& c : wide) {
        EXPECT_TRUE(run(c.line)) << c.line;
        EXPECT_EQ(e().getFramerate(), c.framerate) << c.line;
    }
}

// Name checks ignore case, so "BALL" collides with "ball". A clash prints the clashing name and
// then the generic error line. A rename onto a used name reports the node being renamed ("label").
// A missing node prints only the "Invalid node name" line, with no generic error after it.
TEST_F(CommandTest, CreateAndNames) {
    runCases({
        {"create", {}, "createShape ball", true, {}},
        {"name in use, any case", {}, "createSprite BALL", false,
         {"BALL: name already in use.", "Error executing \"createSprite BALL\"."}},
        {"no name", {}, "createImage", false, {"Error executing \"createImage\"."}},
        {"load over a used name", {}, "loadSprite ball ball", false,
         {"ball: name already in use.", "Error executing \"loadSprite ball ball\"."}},
        {"rename to a used name names the node", {"createText label"}, "nodeSetName label ball", false,
         {"label: name already in use.", "Error executing \"nodeSetName label ball\"."}},
        {"rename a missing node", {}, "nodeSetName ghost fresh", false, {"Invalid node name \"ghost\""}},
        {"rename", {}, "nodeSetName label caption", true, {}},
    });
    // "ball" is still the shape from the first case, because the failed createSprite and
    // loadSprite made no replacement. The last case moved "label" to "caption".
    ASSERT_NE(e().findNode("ball"), nullptr);
    EXPECT_EQ(e().findNode("ball")->getType(), kTypeShape);
    EXPECT_NE(e().findNode("caption"), nullptr);
    EXPECT_EQ(e().findNode("label"), nullptr);
}

TEST_F(CommandTest, Loads) {
    // Written before the table so that "loadConfig level1 level" finds the file under
    // Pelmo/configs from the bare name.
    writeFile("Pelmo/configs/level1.cfg", "gems=12\n");
    runCases({
        {"missing sprite file still loads", {}, "loadSprite nothing hero", true, {}},
        {"config through the resource lookup", {}, "loadConfig level1 level", true, {}},
        // A load that answers no node is an error, never a rename of nothing.
        {"text button answers none", {}, "loadTextButton ok okButton", false,
         {"Error executing \"loadTextButton ok okButton\"."}},
    });
    // loadSprite made a sprite node even though its file does not exist.
    EXPECT_EQ(e().findNode("hero")->getType(), kTypeSprite);
    // The node named "level" is the config made from level1.cfg, so "gems" reads back as 12.
    auto* level = static_cast<ConfigStore*>(e().findNode("level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(e().configGetInt(level, "gems"), 12);
    // The failed text-button load left no node named okButton behind.
    EXPECT_EQ(e().findNode("okButton"), nullptr);
}

// A release looks the name up by kind. A node of another kind is reported with the same "Invalid
// node name" line as a missing one. A sprite passes releaseShape, so it counts as a shape.
TEST_F(CommandTest, ReleaseAndNodeKinds) {
    runCases({
        {"release", {"createShape a"}, "releaseShape a", true, {}},
        {"missing node", {}, "releaseShape a", false, {"Invalid node name \"a\""}},
        {"node of another kind", {"createShape b"}, "releaseImage b", false, {"Invalid node name \"b\""}},
        {"sprite is a shape", {"createSprite s"}, "releaseShape s", true, {}},
    });
    // "a" was released, "b" survived the refused releaseImage, and "s" went through releaseShape.
    EXPECT_EQ(e().findNode("a"), nullptr);
    EXPECT_NE(e().findNode("b"), nullptr);
    EXPECT_EQ(e().findNode("s"), nullptr);
}

// The game keeps plain pointers to the nodes it made: a command may free only what commands made.
TEST_F(CommandTest, ReleasesOfTheGamesOwnNodesAreRefused) {
    // Made through the engine API rather than by commands, so no command may release these nodes.
    Shape* root = e().createShape();
    e().nodeSetName(root, "menu_root");
    Sprite* picture = e().createSprite();
    e().nodeSetName(picture, "background");
    printed();
    // The last line passes the kind check, since a sprite counts as a shape. The refusal there
    // comes from ownership alone.
    for (const char* line : {"releaseShape menu_root", "releaseSprite background", "releaseShape background"}) {
        EXPECT_FALSE(run(line)) << line;
        const std::vector<std::string> out = printed();
        ASSERT_EQ(out.size(), 1u) << line;
        EXPECT_NE(out[0].find("belongs to the game and is not released"), std::string::npos) << out[0];
    }
    // Both nodes are still found at their original pointers. The test frees them itself through
    // the game's path.
    EXPECT_EQ(e().findNode("menu_root"), root);
    EXPECT_EQ(e().findNode("background"), picture);
    e().releaseShape(root);
    e().releaseSprite(picture);
}

// The right to free an object goes with the object, not its address: once a command frees it, a
// game object the allocator later places at that address is the game's and is refused.
TEST_F(CommandTest, AnAddressACommandFreedIsForgotten) {
    // For one resource kind, how game code makes and frees an object directly, without going
    // through a command.
    struct KindCase {
        const char* kind;
        Resource* (*gameMakes)(Engine&);
        void (*gameFrees)(Engine&, Resource*);
    };
    const KindCase cases[] = {
        {"Font", [](Engine& g) -> Resource* { return g.loadFont("none"); },
         [](Engine& g, Resource* r) { g.releaseFont(static_cast<Font*>(r)); }},
        {"Anim", [](Engine& g) -> Resource* { return g.loadAnim("none"); },
         [](Engine& g, Resource* r) { g.releaseAnim(static_cast<Anim*>(r)); }},
        {"Sound", [](Engine& g) -> Resource* { return g.loadSound("none"); },
         [](Engine& g, Resource* r) { g.releaseSound(static_cast<Sound*>(r)); }},
        {"Music", [](Engine& g) -> Resource* { return g.loadMusic("none"); },
         [](Engine& g, Resource* r) { g.releaseMusic(static_cast<Music*>(r)); }},
        {"Config", [](Engine& g) -> Resource* { return g.loadConfig("none"); },
         [](Engine& g, Resource* r) { g.releaseConfig(static_cast<ConfigStore*>(r)); }},
    };
    // For each kind, the test loads through a command, checks that the object is on the
    // made-by-command list, releases it through a command, and then checks that it has left both
    // the scene and the list.
    for (const KindCase& c : cases) {
        const std::string kind = c.kind;
        ASSERT_TRUE(run("load" + kind + " none made")) << kind;
        Resource* made = e().findNode("made");
        ASSERT_NE(made, nullptr) << kind;
        ASSERT_TRUE(e().commands().madeByCommand(made)) << kind;
        ASSERT_TRUE(run("release" + kind + " made")) << kind;
        ASSERT_EQ(e().findNode("made"), nullptr) << kind;
        // After the release, `made` is only compared as an address. The address must leave the
        // list together with the object.
        EXPECT_FALSE(e().commands().madeByCommand(made)) << kind;

        // Without the sanitizer's quarantine the allocator usually hands the address straight back.
        Resource* game = c.gameMakes(e());
        ASSERT_NE(game, nullptr) << kind;
        // Named so that a command can find the game's object by name.
        e().nodeSetName(game, "games");
        printed();
        // Whether or not the allocator reused the freed address, the release must be refused. The
        // message notes when the address was reused.
        EXPECT_FALSE(run("release" + kind + " games")) << kind << (game == made ? " at the freed address" : "");
        EXPECT_EQ(e().findNode("games"), game) << kind;
        c.gameFrees(e(), game);
    }
}

// Shutdown frees every node, those commands made among them: none stays on the list of what
// commands may free, or a node the next start-up places at its address would be a command's to free.
TEST_F(CommandTest, ShutdownForgetsWhatCommandsMade) {
    // One loaded resource and one created node, both of which must be on the list before shutdown.
    ASSERT_TRUE(run("loadFont none madeFont"));
    ASSERT_TRUE(run("createImage madeImage"));
    const Resource* made[] = {e().findNode("madeFont"), e().findNode("madeImage")};
    for (const Resource* node : made) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(e().commands().madeByCommand(node));
    }
    // Shutdown frees every node. Afterwards neither address may still count as made by a command.
    e().shutdown();
    for (const Resource* node : made) EXPECT_FALSE(e().commands().madeByCommand(node));
    // Restarts the engine and reattaches the listener, so that TearDown's shutdown runs on a
    // started engine.
    e().startup();
    e().setListener(&listener_);
}

// The "img" made in the first case's setup serves every later case. "spr" gets its one frame from
// it.
TEST_F(CommandTest, OneNodeAndNumbers) {
    runCases({
        {"type", {"createImage img"}, "nodeGetType img", true, {"Result: 13"}},
        {"size", {}, "imageSetSize img 4 3", true, {}},
        {"width", {}, "imageGetWidth img", true, {"Result: 4"}},
        {"height", {}, "imageGetHeight img", true, {"Result: 3"}},
        {"one of two", {}, "imageSetSize img 4", false, {"Error executing \"imageSetSize img 4\"."}},
        {"frames", {"createSprite spr", "spriteAddFrame spr img"}, "spriteGetFrameCount spr", true, {"Result: 1"}},
        {"not animated", {}, "nodeIsAnimated spr", true, {"Result: 0"}},
    });
}

// In the two error cases both names are missing, so the name reported shows which argument each
// command looks up first: the second for shapeAddChild, the first for sceneReparent.
TEST_F(CommandTest, TwoNodes) {
    runCases({
        {"add child", {"createShape p", "createShape c"}, "shapeAddChild p c", true, {}},
        {"count", {}, "shapeGetChildCount p", true, {"Result: 1"}},
        {"second looked up first", {}, "shapeAddChild x y", false, {"Invalid node name \"y\""}},
        {"first looked up first", {}, "sceneReparent x y", false, {"Invalid node name \"x\""}},
        {"second missing", {}, "shapeRemoveChild p y", false, {"Invalid node name \"y\""}},
        {"remove child", {}, "shapeRemoveChild p c", true, {}},
        {"count after", {}, "shapeGetChildCount p", true, {"Result: 0"}},
    });
}

TEST_F(CommandTest, NodeAndText) {
    e().executeCommand("createText label");
    Text* label = static_cast<Text*>(e().findNode("label"));
    struct TextCase {
        const char* line;
        const char* expected;
    } cases[] = {
        {"textSetText label a\\b", "a\nb"},
        {"textSetText label \"hello world\" tail", "hello world"},
        {"textSetText label bare words run on", "bare words run on"},
        {"textSetText label  \"x\"", " "},
        {"textSetText   label \"lead\"", "lead"},
        {"textSetText label", ""},
    };
    // The cases show that a backslash becomes a line feed, a quoted text ends at its closing quote
    // and drops what follows, unquoted text runs to the end of the line, extra blanks before the
    // node name are skipped, and a missing text sets "".
    for (const TextCase& c : cases) {
        EXPECT_TRUE(run(c.line)) << c.line;
        EXPECT_EQ(text(label), c.expected) << c.line;
    }
}

// Command words ignore case. One variable reads back as int, float and bool. setVarString keeps
// only its first word. A "#" comment, a line of blanks and an empty line all answer true and print
// nothing.
TEST_F(CommandTest, SettingsVariables) {
    runCases({
        {"names ignore case", {"createVar level 0 0"}, "SETVARINT level 3", true, {}},
        {"int", {}, "getVarInt level", true, {"Result: 3"}},
        {"float", {}, "getVarFloat level", true, {"Result: 3.000000"}},
        {"bool", {}, "getVarBool level", true, {"Result: 1"}},
        {"string is one word", {"setVarString level two words"}, "getVarString level", true, {"Result: two"}},
        {"comment", {}, "# setVarInt level 3", true, {}},
        {"blank line", {}, "   ", true, {}},
        {"empty", {}, "", true, {}},
    });
}

// list prints only nodes of the given kind, whose name is matched regardless of case. The
// bracketed numbers skip the shape between the sprites (0, then 2), and an unknown kind lists
// nothing but answers true. executeCommand answers true even when the inner line fails and prints
// the inner error, but with nothing to run it fails.
TEST_F(CommandTest, OwnRules) {
    runCases({
        {"list nothing", {}, "list sprite", true, {}},
        {"list", {"createSprite one", "createShape x", "createSprite two"}, "list SPRITE", true,
         {"1) [0] one", "2) [2] two"}},
        {"list unknown type", {}, "list dragons", true, {}},
        {"set value", {}, "setValue one posX 12.5", true, {}},
        {"get value", {}, "getValue one POSX", true, {"Result: 12.500000"}},
        {"justify", {"createText t"}, "textSetJustify t right", true, {}},
        {"justify unknown keeps", {}, "textSetJustify t sideways", true, {}},
        {"edit", {}, "textEnableEdit t 2", true, {}},
        {"nested command", {}, "executeCommand setVarInt soundVolume 1", true, {}},
        {"nested failure still true", {}, "executeCommand nonsense", true, {"Error executing \"nonsense\"."}},
        {"nothing to run", {}, "executeCommand", false, {"Error executing \"executeCommand\"."}},
        {"one blank is still nothing", {}, "executeCommand ", false, {"Error executing \"executeCommand \"."}},
    });
    // The justification still holds what "right" set, because "sideways" changed nothing. Edit was
    // enabled by "textEnableEdit t 2", and posX holds the 12.5 from setValue.
    EXPECT_EQ(e().textGetJustify(static_cast<Text*>(e().findNode("t"))), 3);
    EXPECT_TRUE(e().textIsEditEnabled(static_cast<Text*>(e().findNode("t"))));
    EXPECT_FLOAT_EQ(e().shapeGetPosX(static_cast<Shape*>(e().findNode("one"))), 12.5f);
}

// Alias names ignore case and the first registration wins, so "Jump" reaches id 7, not 8. An alias
// comes before a built-in command: "pause now" reaches id 9 and the game stays unpaused. args is
// the text after the word.
TEST_F(CommandTest, AliasesGoToTheListener) {
    e().addAlias("jump", 7);
    e().addAlias("JUMP", 8);
    e().addAlias("pause", 9);
    EXPECT_TRUE(run("jump 3 4"));
    EXPECT_TRUE(run("Jump"));
    EXPECT_TRUE(run("pause now"));
    ASSERT_EQ(listener_.customs.size(), 3u);
    EXPECT_EQ(listener_.customs[0].id, 7);
    EXPECT_EQ(listener_.customs[0].args, "3 4");
    EXPECT_EQ(listener_.customs[1].id, 7);
    EXPECT_EQ(listener_.customs[1].args, "");
    EXPECT_EQ(listener_.customs[2].id, 9);
    EXPECT_FALSE(e().isPaused());
}

// The prefix "setVarString name " is 18 characters long, so a line cut at 511 characters leaves
// 493 x's in the value.
TEST_F(CommandTest, LongLinesAreCut) {
    std::string line = "setVarString name " + std::string(600, 'x');
    e().createVar("name", "", false);
    EXPECT_TRUE(run(line));
    FixedString value = e().getVarString("name");
    EXPECT_EQ(std::string(value.toNarrow()), std::string(511 - 18, 'x'));
}

TEST_F(CommandTest, ScheduledCommandRunsWhenDue) {
    e().createVar("a", "0", false);
    EXPECT_TRUE(run("scheduleCommand 2 \"setVarInt a 1\""));
    e().deliverDueRecords(e().time() + 1.0);
    EXPECT_EQ(e().getVarInt("a"), 0);
    e().deliverDueRecords(e().time() + 2.0);
    EXPECT_EQ(e().getVarInt("a"), 1);
    e().scheduleCommand("setVarInt a 5", 0.5f);
    e().deliverDueRecords(e().time() + 0.5);
    EXPECT_EQ(e().getVarInt("a"), 5);
}

TEST_F(CommandTest, RecordAndSaveNamesStayInTheirFolders) {
    // Names that climb out of their folder or contain separators still answer true, but no
    // "up.asc" lands in the working folder or in Pelmo.
    for (const char* line : {"startRecord ../up", "startRecord a/b", "startRecord a\\b", "consoleSave ../up",
                             "consoleSave a/b"})
        EXPECT_TRUE(run(line)) << line;
    EXPECT_FALSE(std::filesystem::exists("up.asc"));
    EXPECT_FALSE(std::filesystem::exists("Pelmo/up.asc"));
}

TEST(CommandTableTest, EveryNameOnceWhateverTheCase) {
    // The table has 150 entries. Upper-cased, no two names match, and findCommand on the
    // upper-cased name returns the same entry, so lookup ignores case.
    ASSERT_EQ(commandCount(), 150);
    std::set<std::string> names;
    for (int i = 0; i < commandCount(); ++i) {
        const CommandSpec& spec = commandTable()[i];
        std::string upper = spec.name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(names.insert(upper).second) << spec.name;
        EXPECT_EQ(findCommand(upper.c_str()), &spec) << spec.name;
    }
}

// Builds well-formed arguments for a signature from nodes of each kind (or a name of the wrong
// kind where the engine cannot make one yet) and runs every command of the table.
TEST_F(CommandTest, EveryCommandRunsAgainstTheEngine) {
    // Lets "loadFont f o" find a font file.
    writeFile("Pelmo/fonts/f.fnt", "0 128 16 0\n");
    for (int i = 0; i < commandCount(); ++i) {
        const CommandSpec& spec = commandTable()[i];
        if (strcasecmp(spec.name, "quit") == 0 || strcasecmp(spec.name, "stop") == 0) continue;
        // Fresh nodes of every kind the engine makes today.
        const char* setup[] = {"createShape h", "createSprite p", "createImage i",  "createText t",
                               "createInstance k", "loadFont f o", "loadAnim none m", "loadConfig none c",
                               "createSprite p2", "createImage i2", "createShape h2"};
        // Answers are not checked, so a name still present from an earlier pass does no harm.
        for (const char* s : setup) run(s);
        // Checked by hand, renaming the shape "h" to "renamed".
        if (strcasecmp(spec.name, "nodeSetName") == 0) {
            EXPECT_TRUE(run("nodeSetName h renamed"));
            EXPECT_NE(e().findNode("renamed"), nullptr);
            continue;
        }
        std::string line = spec.name;
        std::set<char> taken;
        bool unmakeable = false;
        for (const char* s = spec.signature; *s; ++s) {
            const char c = *s;
            std::string arg;
            switch (c) {
            case 'i': arg = "2"; break;
            case 'b': arg = "1"; break;
            case 'f': arg = "0.5"; break;
            case 'w': arg = "word"; break;
            // Unique to each command's index, so command 7 gets "fresh7" and never meets a name
            // from another pass.
            case 'n': arg = "fresh" + std::to_string(i); break;
            case 'r': arg = "setFramerate 25"; break;
            case 't': arg = "\"some text\""; break;
            case 'H': arg = taken.count('H') ? "h2" : "h"; break;
            case 'A': arg = "h"; break;
            case 'P': arg = taken.count('P') ? "p2" : "p"; break;
            case 'I': arg = taken.count('I') ? "i2" : "i"; break;
            case 'T': arg = "t"; break;
            case 'K': arg = "k"; break;
            case 'O': arg = "o"; break;
            case 'M': arg = "m"; break;
            case 'C': arg = "c"; break;
            case '[': continue;
            default:
                // Widgets, sounds, music and emitters: a node of the wrong kind must be refused.
                arg = "h";
                unmakeable = true;
                break;
            }
            // Records the letter after its first use, which is how the second node of a kind is
            // chosen.
            taken.insert(c);
            line += " " + arg;
        }
        printed();
        const bool answer = run(line);
        const std::vector<std::string> out = printed();
        if (unmakeable) {
            EXPECT_FALSE(answer) << line;
            ASSERT_FALSE(out.empty()) << line;
            EXPECT_EQ(out.back().rfind("Invalid node name", 0), 0u) << line;
        } else if (!answer && std::strchr(spec.signature, 'n') && !e().findNode(("fresh" + std::to_string(i)).c_str())) {
            // A load of a kind the engine cannot load yet answers no node: an error, not a crash.
            ASSERT_FALSE(out.empty()) << line;
            EXPECT_EQ(out.back(), "Error executing \"" + line + "\".") << line;
        } else {
            EXPECT_TRUE(answer) << line;
            for (const std::string& s : out) EXPECT_EQ(s.find("Error executing"), std::string::npos) << line;
        }
        // Restores the root and the listener so that the next command starts from the same state.
        e().sceneRestoreRoot();
        e().setListener(&listener_);
    }
}

}  // namespace
