// Engine facade: the fixed command table, every console command's name, signature and facade call.
#include "engine/facade/EngineCommands.h"

#include <strings.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineCommandRules.h"
#include "engine/scene/Resource.h"

namespace {

using C = CommandCall;
// The outcome of every table command that finishes without a value of its own; `releaseNode`
// returns `Quiet` instead when a release is refused.
constexpr Outcome kDone = Outcome::Done;

// Each table command reaches the engine through this, which goes through `commandEngine` and its
// unchecked cast of the call's host, so it holds only while the call's host is an
// `EngineCommandHost`.
Engine& E(C& c) { return commandEngine(c); }
// Copies the raw text of item k into a `FixedString`, the form the facade methods take. A fresh
// copy is made on each use. In every entry the index k is the item's position in the signature: in
// "wn" the file is 0 and the new name 1.
FixedString item(C& c, int k) { return FixedString(c.item(k)); }

// A command frees only what commands made (see CommandInterpreter::madeByCommand).
template <class T>
Outcome releaseNode(C& c, void (Engine::*release)(T*)) {
    // `releasable` has already said why the node may not be freed, so the command ends `Quiet`
    // rather than `Done` and the engine's release method is never called. This keeps the rule that
    // a command frees only nodes that commands made.
    if (!releasable(c)) return Outcome::Quiet;
    (E(c).*release)(c.node<T>(0));
    // The node is freed by the engine's own release method for its type, passed in as a member
    // pointer, so each release entry differs only in that pointer and its signature letter.
    return kDone;
}

// The table's order is the order of comparison; names are unique ignoring case.
const CommandSpec kCommands[] = {
    // --- without arguments ---
    {"quit", "", [](C& c) { E(c).stop(); return kDone; }},
    {"pause", "", [](C& c) { E(c).pause(); return kDone; }},
    {"stop", "", [](C& c) { E(c).stop(); return kDone; }},
    {"concatenate", "", [](C& c) { E(c).concatenate(); return kDone; }},
    {"enableInput", "", [](C& c) { E(c).enableInput(); return kDone; }},
    {"disableInput", "", [](C& c) { E(c).disableInput(); return kDone; }},
    {"showWindow", "", [](C& c) { E(c).showWindow(); return kDone; }},
    {"hideWindow", "", [](C& c) { E(c).hideWindow(); return kDone; }},
    {"printStats", "", [](C& c) { E(c).printStats(); return kDone; }},
    {"stopRecord", "", [](C& c) { E(c).stopRecord(); return kDone; }},
    {"showCursor", "", [](C& c) { E(c).showCursor(); return kDone; }},
    {"hideCursor", "", [](C& c) { E(c).hideCursor(); return kDone; }},
    {"resetTime", "", [](C& c) { E(c).resetTime(); return kDone; }},
    {"animStopAll", "", [](C& c) { E(c).animStopAll(); return kDone; }},
    {"musicStop", "", [](C& c) { E(c).musicStop(); return kDone; }},
    {"musicPause", "", [](C& c) { E(c).musicPause(); return kDone; }},
    {"musicUnpause", "", [](C& c) { E(c).musicUnpause(); return kDone; }},
    {"musicShuffle", "", [](C& c) { E(c).musicShuffle(); return kDone; }},
    {"sceneRestoreRoot", "", [](C& c) { E(c).sceneRestoreRoot(); return kDone; }},
    {"time", "", [](C& c) { return c.result(E(c).time()); }},
    {"getTime", "", [](C& c) { return c.result(E(c).time()); }},
    {"sceneGetNodeCount", "", [](C& c) { return c.result(E(c).sceneGetNodeCount()); }},

    // --- numbers ---
    {"setFramerate", "i", [](C& c) { E(c).setFramerate(c.integer(0)); return kDone; }},
    {"setFullscreen", "b", [](C& c) { E(c).setFullscreen(c.flag(0)); return kDone; }},
    {"seedRandom", "i", [](C& c) { E(c).seedRandom(c.integer(0)); return kDone; }},
    {"setDisplayQuality", "i", [](C& c) { E(c).setDisplayQuality(c.integer(0)); return kDone; }},
    {"sleep", "f", [](C& c) { E(c).sleep(c.real(0)); return kDone; }},
    {"soundSetMasterVolume", "f", [](C& c) { E(c).soundSetMasterVolume(c.real(0)); return kDone; }},
    {"musicSetMasterVolume", "f", [](C& c) { E(c).musicSetMasterVolume(c.real(0)); return kDone; }},
    {"setSpecularRamp", "ifff",
     [](C& c) { E(c).setSpecularRamp(c.integer(0), c.real(1), c.real(2), c.real(3)); return kDone; }},
    {"setGradientStart", "ffff",
     [](C& c) { E(c).setGradientStart(c.real(0), c.real(1), c.real(2), c.real(3)); return kDone; }},
    {"setGradientEnd", "ffff",
     [](C& c) { E(c).setGradientEnd(c.real(0), c.real(1), c.real(2), c.real(3)); return kDone; }},

    // --- create (new name) ---
    {"createShape", "n", [](C& c) { return named(c, E(c).createShape(), 0); }},
    {"createSprite", "n", [](C& c) { return named(c, E(c).createSprite(), 0); }},
    {"createText", "n", [](C& c) { return named(c, E(c).createText(), 0); }},
    {"createImage", "n", [](C& c) { return named(c, E(c).createImage(), 0); }},
    {"createInstance", "n", [](C& c) { return named(c, E(c).createInstance(), 0); }},

    // --- load (file, new name) ---
    {"loadSprite", "wn", [](C& c) { return named(c, E(c).loadSprite(item(c, 0)), 1); }},
    {"loadFont", "wn", [](C& c) { return named(c, E(c).loadFont(item(c, 0)), 1); }},
    {"loadAnim", "wn", [](C& c) { return named(c, E(c).loadAnim(item(c, 0)), 1); }},
    {"loadButton", "wn", [](C& c) { return named(c, E(c).loadButton(item(c, 0)), 1); }},
    {"loadRadio", "wn", [](C& c) { return named(c, E(c).loadRadio(item(c, 0)), 1); }},
    {"loadCheckbox", "wn", [](C& c) { return named(c, E(c).loadCheckbox(item(c, 0)), 1); }},
    {"loadSlider", "wn", [](C& c) { return named(c, E(c).loadSlider(item(c, 0)), 1); }},
    {"loadTextbox", "wn", [](C& c) { return named(c, E(c).loadTextbox(item(c, 0)), 1); }},
    {"loadText", "wn", [](C& c) { return named(c, E(c).loadText(item(c, 0)), 1); }},
    {"loadEmitter", "wn", [](C& c) { return named(c, E(c).loadEmitter(item(c, 0)), 1); }},
    {"loadImage", "wn", [](C& c) { return named(c, E(c).loadImage(item(c, 0)), 1); }},
    {"loadSound", "wn", [](C& c) { return named(c, E(c).loadSound(item(c, 0)), 1); }},
    {"loadMusic", "wn", [](C& c) { return named(c, E(c).loadMusic(item(c, 0)), 1); }},
    {"loadCursor", "wn", [](C& c) { return named(c, E(c).loadCursor(item(c, 0)), 1); }},
    {"loadConfig", "wn", [](C& c) { return named(c, E(c).loadConfig(item(c, 0)), 1); }},
    {"loadTextButton", "wn", [](C& c) { return named(c, E(c).loadTextButton(item(c, 0)), 1); }},

    // --- release (node) ---
    {"releaseShape", "H", [](C& c) { return releaseNode(c, &Engine::releaseShape); }},
    {"releaseSprite", "P", [](C& c) { return releaseNode(c, &Engine::releaseSprite); }},
    {"releaseFont", "O", [](C& c) { return releaseNode(c, &Engine::releaseFont); }},
    {"releaseAnim", "M", [](C& c) { return releaseNode(c, &Engine::releaseAnim); }},
    {"releaseButton", "B", [](C& c) { return releaseNode(c, &Engine::releaseButton); }},
    {"releaseRadio", "R", [](C& c) { return releaseNode(c, &Engine::releaseRadio); }},
    {"releaseCheckbox", "Q", [](C& c) { return releaseNode(c, &Engine::releaseCheckbox); }},
    {"releaseSlider", "L", [](C& c) { return releaseNode(c, &Engine::releaseSlider); }},
    {"releaseTextbox", "X", [](C& c) { return releaseNode(c, &Engine::releaseTextbox); }},
    {"releaseText", "T", [](C& c) { return releaseNode(c, &Engine::releaseText); }},
    {"releaseEmitter", "E", [](C& c) { return releaseNode(c, &Engine::releaseEmitter); }},
    {"releaseImage", "I", [](C& c) { return releaseNode(c, &Engine::releaseImage); }},
    {"releaseSound", "S", [](C& c) { return releaseNode(c, &Engine::releaseSound); }},
    {"releaseMusic", "U", [](C& c) { return releaseNode(c, &Engine::releaseMusic); }},
    {"releaseConfig", "C", [](C& c) { return releaseNode(c, &Engine::releaseConfig); }},
    {"releaseTextButton", "W", [](C& c) { return releaseNode(c, &Engine::releaseTextButton); }},
    {"releaseInstance", "K", [](C& c) { return releaseNode(c, &Engine::releaseInstance); }},

    // --- one node ---
    {"sceneSetRoot", "H", [](C& c) { E(c).sceneSetRoot(c.node<Shape>(0)); return kDone; }},
    {"nodeStopAnim", "A", [](C& c) { E(c).nodeStopAnim(c.resource(0)); return kDone; }},
    {"instanceClearShapes", "K", [](C& c) { E(c).instanceClearShapes(c.node<Instance>(0)); return kDone; }},
    {"imageLock", "I", [](C& c) { E(c).imageLock(c.node<Image>(0)); return kDone; }},
    {"imageUnlock", "I", [](C& c) { E(c).imageUnlock(c.node<Image>(0)); return kDone; }},
    {"spriteDeleteFrames", "P", [](C& c) { E(c).spriteDeleteFrames(c.node<Sprite>(0)); return kDone; }},
    {"spriteCenterHoriz", "P", [](C& c) { E(c).spriteCenterHoriz(c.node<Sprite>(0)); return kDone; }},
    {"spriteCenterVert", "P", [](C& c) { E(c).spriteCenterVert(c.node<Sprite>(0)); return kDone; }},
    {"soundStop", "S", [](C& c) { E(c).soundStop(c.node<Sound>(0)); return kDone; }},
    {"musicPlay", "U", [](C& c) { E(c).musicPlay(c.node<Music>(0)); return kDone; }},
    {"setCursor", "P", [](C& c) { E(c).setCursor(c.node<Sprite>(0)); return kDone; }},
    {"nodeGetType", "A", [](C& c) { return c.result(E(c).nodeGetType(c.resource(0))); }},
    {"nodeIsAnimated", "A", [](C& c) { return c.result(E(c).nodeIsAnimated(c.resource(0)) ? 1 : 0); }},
    {"shapeGetChildCount", "H", [](C& c) { return c.result(E(c).shapeGetChildCount(c.node<Shape>(0))); }},
    {"imageGetWidth", "I", [](C& c) { return c.result(E(c).imageGetWidth(c.node<Image>(0))); }},
    {"imageGetHeight", "I", [](C& c) { return c.result(E(c).imageGetHeight(c.node<Image>(0))); }},
    {"spriteGetFrameCount", "P", [](C& c) { return c.result(E(c).spriteGetFrameCount(c.node<Sprite>(0))); }},
    {"spriteGetWidth", "P",
     [](C& c) { return c.result(static_cast<int>(E(c).spriteGetWidth(c.node<Sprite>(0)))); }},
    {"spriteGetHeight", "P",
     [](C& c) { return c.result(static_cast<int>(E(c).spriteGetHeight(c.node<Sprite>(0)))); }},

    // --- node and numbers ---
    {"shapeForceDraw", "Hb", [](C& c) { E(c).shapeForceDraw(c.node<Shape>(0), c.flag(1)); return kDone; }},
    {"imageSetWidth", "Ii", [](C& c) { E(c).imageSetWidth(c.node<Image>(0), c.integer(1)); return kDone; }},
    {"imageSetHeight", "Ii", [](C& c) { E(c).imageSetHeight(c.node<Image>(0), c.integer(1)); return kDone; }},
    {"imageSetSize", "Iii",
     [](C& c) { E(c).imageSetSize(c.node<Image>(0), c.integer(1), c.integer(2)); return kDone; }},
    {"spriteCreateFrames", "Pi",
     [](C& c) { E(c).spriteCreateFrames(c.node<Sprite>(0), c.integer(1)); return kDone; }},
    {"animSetLooping", "Mb", [](C& c) { E(c).animSetLooping(c.node<Anim>(0), c.flag(1)); return kDone; }},
    {"animSetScale", "Mf", [](C& c) { E(c).animSetScale(c.node<Anim>(0), c.real(1)); return kDone; }},
    {"windowSetWidth", "Wi", [](C& c) { E(c).windowSetWidth(c.node<Window>(0), c.integer(1)); return kDone; }},
    {"windowSetHeight", "Wi", [](C& c) { E(c).windowSetHeight(c.node<Window>(0), c.integer(1)); return kDone; }},
    {"windowSetEnable", "Wb", [](C& c) { E(c).windowSetEnable(c.node<Window>(0), c.flag(1)); return kDone; }},
    {"emitterEmit", "Ei", [](C& c) { E(c).emitterEmit(c.node<Emitter>(0), c.integer(1)); return kDone; }},
    {"soundSetVolume", "Sf", [](C& c) { E(c).soundSetVolume(c.node<Sound>(0), c.real(1)); return kDone; }},
    {"soundSetFrequency", "Sf", [](C& c) { E(c).soundSetFrequency(c.node<Sound>(0), c.real(1)); return kDone; }},
    {"soundSetLooping", "Sb", [](C& c) { E(c).soundSetLooping(c.node<Sound>(0), c.flag(1)); return kDone; }},
    {"musicSetLooping", "Ub", [](C& c) { E(c).musicSetLooping(c.node<Music>(0), c.flag(1)); return kDone; }},
    {"imageSetPixel", "Iiiffff",
     [](C& c) {
         // The argument index matches the signature "Iiiffff" position by position: node 0,
         // integers 1 and 2, reals 3 to 6. Changing the signature without moving these indices
         // would read the wrong items.
         E(c).imageSetPixel(c.node<Image>(0), c.integer(1), c.integer(2), c.real(3), c.real(4), c.real(5),
                            c.real(6));
         return kDone;
     }},
    {"imageClear", "Iffff",
     [](C& c) { E(c).imageClear(c.node<Image>(0), c.real(1), c.real(2), c.real(3), c.real(4)); return kDone; }},

    // --- two nodes ---
    {"sceneReparent", "HH", [](C& c) { E(c).sceneReparent(c.node<Shape>(0), c.node<Shape>(1)); return kDone; }},
    {"shapeAddChild", "HH", [](C& c) { E(c).shapeAddChild(c.node<Shape>(0), c.node<Shape>(1)); return kDone; },
     true},
    {"shapeRemoveChild", "HH",
     [](C& c) { E(c).shapeRemoveChild(c.node<Shape>(0), c.node<Shape>(1)); return kDone; }, true},
    {"instanceCopy", "KK",
     [](C& c) { E(c).instanceCopy(c.node<Instance>(0), c.node<Instance>(1)); return kDone; }},
    {"instanceAddShape", "KH",
     [](C& c) { E(c).instanceAddShape(c.node<Instance>(0), c.node<Shape>(1)); return kDone; }, true},
    {"instanceDelShape", "KH",
     [](C& c) { E(c).instanceDelShape(c.node<Instance>(0), c.node<Shape>(1)); return kDone; }, true},
    {"spriteAddFrame", "PI",
     [](C& c) { E(c).spriteAddFrame(c.node<Sprite>(0), c.node<Image>(1)); return kDone; }},
    {"spriteRemoveFrame", "PI",
     [](C& c) { E(c).spriteRemoveFrame(c.node<Sprite>(0), c.node<Image>(1)); return kDone; }},
    {"textSetFont", "TO", [](C& c) { E(c).textSetFont(c.node<Text>(0), c.node<Font>(1)); return kDone; }, true},
    {"radioAddSibling", "RR",
     [](C& c) { E(c).radioAddSibling(c.node<Radio>(0), c.node<Radio>(1)); return kDone; }},
    {"radioRemoveSibling", "RR",
     [](C& c) { E(c).radioRemoveSibling(c.node<Radio>(0), c.node<Radio>(1)); return kDone; }},
    {"composite", "HP", [](C& c) { E(c).composite(c.node<Shape>(0), c.node<Sprite>(1)); return kDone; }},
    {"spriteCopy", "PPb",
     [](C& c) { E(c).spriteCopy(c.node<Sprite>(0), c.node<Sprite>(1), c.flag(2)); return kDone; }},
    {"spriteSetFrame", "PIi",
     [](C& c) { E(c).spriteSetFrame(c.node<Sprite>(0), c.node<Image>(1), c.integer(2)); return kDone; }},

    // --- node and text ---
    {"textSetText", "Tt", [](C& c) { E(c).textSetText(c.node<Text>(0), linesOf(c.text())); return kDone; }},
    {"textSetEditChars", "Tt",
     [](C& c) { E(c).textSetEditChars(c.node<Text>(0), linesOf(c.text())); return kDone; }},
    {"textboxSetText", "Xt", [](C& c) { E(c).textboxSetText(c.node<Textbox>(0), c.text()); return kDone; }},

    // --- settings variables ---
    {"createVar", "wwb", [](C& c) { E(c).createVar(item(c, 0), item(c, 1), c.flag(2)); return kDone; }},
    {"getVarBool", "w", [](C& c) { return c.result(E(c).getVarBool(item(c, 0)) ? 1 : 0); }},
    {"getVarInt", "w", [](C& c) { return c.result(E(c).getVarInt(item(c, 0))); }},
    {"getVarFloat", "w", [](C& c) { return c.result(static_cast<double>(E(c).getVarFloat(item(c, 0)))); }},
    {"getVarString", "w",
     [](C& c) {
         // The value is held in a named local so that the narrow text `toNarrow` hands back
         // belongs to an object that still exists while `result` takes it.
         FixedString value = E(c).getVarString(item(c, 0));
         return c.result(value.toNarrow());
     }},
    {"setVarBool", "wb", [](C& c) { E(c).setVarBool(item(c, 0), c.flag(1)); return kDone; }},
    {"setVarInt", "wi", [](C& c) { E(c).setVarInt(item(c, 0), c.integer(1)); return kDone; }},
    {"setVarFloat", "wf", [](C& c) { E(c).setVarFloat(item(c, 0), c.real(1)); return kDone; }},
    {"setVarString", "ww", [](C& c) { E(c).setVarString(item(c, 0), item(c, 1)); return kDone; }},
    {"setVarSave", "wb", [](C& c) { E(c).setVarSave(item(c, 0), c.flag(1)); return kDone; }},

    // --- scripts and commands ---
    {"executeScript", "w", [](C& c) { E(c).executeScript(item(c, 0)); return kDone; }},
    {"exec", "w", [](C& c) { E(c).executeScript(item(c, 0)); return kDone; }},
    {"executeCommand", "r", [](C& c) { E(c).executeCommand(FixedString(c.args())); return kDone; }},
    {"scheduleCommand", "ft", [](C& c) { E(c).scheduleCommand(c.text(), c.real(0)); return kDone; }},
    {"consoleSave", "[w",
     [](C& c) {
         // The signature "[w" lets the name be absent, so `count()` decides. "consoleSave" alone
         // saves under "console_save"; "consoleSave mine" uses "mine".
         E(c).consoleSave(FixedString(c.count() > 0 ? c.item(0) : "console_save"));
         return kDone;
     }},
    {"startRecord", "w", [](C& c) { E(c).startRecord(item(c, 0)); return kDone; }},

    // --- with their own rules ---
    {"nodePlayAnim", "AM[f", runNodePlayAnim},
    {"soundPlay", "S[f", runSoundPlay},
    {"nodeSetName", "ww", runNodeSetName},
    {"shapeSetBlendFunc", "Hw", runShapeSetBlendFunc},
    {"textSetJustify", "Tw", runTextSetJustify},
    {"textEnableEdit", "Tw",
     [](C& c) { E(c).textEnableEdit(c.node<Text>(0), std::atoi(c.item(1)) != 0); return kDone; }},
    {"textSetMaxWidth", "Tw",
     [](C& c) { E(c).textSetMaxWidth(c.node<Text>(0), std::atoi(c.item(1))); return kDone; }},
    {"buttonSetScript", "Bw", [](C& c) { E(c).buttonSetScript(c.node<Button>(0), item(c, 1)); return kDone; }},
    {"setValue", "Awf", runSetValue},
    {"getValue", "Aw", runGetValue},
    {"list", "w", runList},
};

// The number of entries, taken from the array's size, so it follows the table without a hand-kept
// count.
constexpr int kCommandCount = static_cast<int>(sizeof kCommands / sizeof kCommands[0]);
// Adding or removing an entry stops the build until this number is changed with it. The count is
// the size of the command language, not a limit of the lookup.
static_assert(kCommandCount == 150, "the command language has 150 commands");

}  // namespace

// The table lives in static storage, so the pointer stays valid for the whole run. Together with
// `commandCount` it gives the entries in their order of comparison.
const CommandSpec* commandTable() { return kCommands; }

// Always 150, as the `static_assert` above holds.
int commandCount() { return kCommandCount; }

// The search is linear over all 150 entries, so its cost grows with the table.
const CommandSpec* findCommand(const char* name) {
    // `strcasecmp` compares ignoring ASCII case, so "QUIT" and "Quit" both find "quit". The first
    // match in table order is taken, and because names are unique ignoring case, reordering the
    // table never changes which entry is found. Aliases such as "exec" and "executeScript", or
    // "time" and "getTime", are separate entries that run the same engine call.
    for (const CommandSpec& spec : kCommands)
        if (strcasecmp(spec.name, name) == 0) return &spec;
    // An unknown word gives null; what that means is left to the caller.
    return nullptr;
}

// Only a reference is kept, so the engine must outlive this host and every interpreter that uses
// it.
EngineCommandHost::EngineCommandHost(Engine& engine) : engine_(engine) {}

// The interpreter's narrow name is turned into a `FixedString` before the engine's own node
// lookup, so both search the same names that create and load commands give.
Resource* EngineCommandHost::findNode(const char* name) { return engine_.findNode(FixedString(name)); }

ScreenListener* EngineCommandHost::listener() { return engine_.getListener(); }

// The `::` qualifier reaches the free function over the table. Without it the name would resolve
// to this member and call itself.
const CommandSpec* EngineCommandHost::findCommand(const char* word) { return ::findCommand(word); }

// Lines are run through `Engine::executeCommand`, the same call the "executeCommand" table entry
// makes, so script lines and that command take one path into the engine.
bool EngineCommandHost::executeLine(const FixedString& line) { return engine_.executeCommand(line); }

// The cast is unchecked: it relies on every interpreter the engine makes being handed an
// `EngineCommandHost`. A `CommandCall` whose host is of another type must never reach a table
// command.
Engine& commandEngine(CommandCall& call) { return static_cast<EngineCommandHost&>(call.host()).engine(); }
