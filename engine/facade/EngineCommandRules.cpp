// Engine facade: commands with their own argument rules, the shared naming step, result lines.
#include "engine/facade/EngineCommandRules.h"

#include <strings.h>

#include "engine/Engine.h"
#include "engine/console/CommandInterpreter.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineCommands.h"
#include "engine/raster/Raster.h"
#include "engine/scene/Resource.h"

// Returns Error for a null node. Otherwise it marks the node as made by a command before naming
// it, so a later releasable check lets scripts release it, and names it after item k of the call.
Outcome nameNode(CommandCall& call, Resource* node, int k) {
    if (!node) return Outcome::Error;
    commandEngine(call).commands().noteMadeByCommand(node);
    commandEngine(call).nodeSetName(node, FixedString(call.item(k)));
    return Outcome::Done;
}

// True when the first argument resolves to no node, or to one a command made. A node the game made
// is refused with a debug line naming the command word and the node.
bool releasable(CommandCall& call) {
    Resource* node = call.resource(0);
    if (!node || commandEngine(call).commands().madeByCommand(node)) return true;
    debugPrint("%s: %s belongs to the game and is not released.", call.word(), node->getName());
    return false;
}

// Works on a copy: each backslash in the wide buffer becomes a line feed, so "a\b" comes back as
// two lines, "a" and "b".
FixedString linesOf(const FixedString& text) {
    FixedString out = text;
    for (char16_t* p = out.wideBuffer(); *p; ++p)
        if (*p == u'\\') *p = u'\n';
    return out;
}

// With three items the third is the rate, and a negative rate reaches nodePlayAnimAt, which starts
// the anim reversed. With any other count the anim plays at rate 1.
Outcome runNodePlayAnim(CommandCall& call) {
    Engine& e = commandEngine(call);
    if (call.count() == 3)
        e.nodePlayAnimAt(call.resource(0), call.node<Anim>(1), call.real(2));
    else
        e.nodePlayAnim(call.resource(0), call.node<Anim>(1));
    return Outcome::Done;
}

// With two items the second is the pitch. Otherwise the sound plays through soundPlay with no
// pitch given.
Outcome runSoundPlay(CommandCall& call) {
    Engine& e = commandEngine(call);
    if (call.count() == 2)
        e.soundPlayAtPitch(call.node<Sound>(0), call.real(1));
    else
        e.soundPlay(call.node<Sound>(0));
    return Outcome::Done;
}

// The new name is checked before the node is looked up, so a taken name gives Error even when the
// node itself does not exist. A missing node gives Quiet after its own message.
Outcome runNodeSetName(CommandCall& call) {
    Engine& e = commandEngine(call);
    const FixedString name(call.item(1));
    if (e.findNode(name)) {
        // The message names the node being renamed, not the name it wanted.
        debugPrint("%s: name already in use.", call.item(0));
        return Outcome::Error;
    }
    Resource* node = e.findNode(FixedString(call.item(0)));
    if (!node) {
        debugPrint("Invalid node name \"%s\"", call.item(0));
        return Outcome::Quiet;
    }
    e.nodeSetName(node, name);
    return Outcome::Done;
}

Outcome runShapeSetBlendFunc(CommandCall& call) {
    commandEngine(call).shapeSetBlendFunc(call.node<Shape>(0), parseBlendMode(call.item(1)));
    return Outcome::Done;
}

// strcasecmp ignores letter case; left, center and right pass 1, 2 and 3.
Outcome runTextSetJustify(CommandCall& call) {
    static const char* const kWords[] = {"left", "center", "right"};
    for (int i = 0; i < 3; ++i)
        if (strcasecmp(call.item(1), kWords[i]) == 0) commandEngine(call).textSetJustify(call.node<Text>(0), i + 1);
    // Any other word leaves the justification as it was.
    return Outcome::Done;
}

// Writes the third item, as a number, into the plug named by the second item on the first item's
// node. These are names such as "dirX" that Emitter's constructor registers.
Outcome runSetValue(CommandCall& call) {
    *call.resource(0)->findPlug(call.item(1)) = call.real(2);
    return Outcome::Done;
}

Outcome runGetValue(CommandCall& call) {
    return call.result(static_cast<double>(*call.resource(0)->findPlug(call.item(1))));
}

// Each word maps to its position plus one, so "emitter" gives 12, and this is compared with
// getType. An unknown word lists nothing. Each match prints a running count, its node index and
// its name.
Outcome runList(CommandCall& call) {
    static const char* const kTypeWords[] = {"scene", "shape", "sprite", "font",    "anim",    "window",
                                             "button", "radio", "checkbox", "slider", "textbox", "emitter",
                                             "image", "text",  "sound",    "music",  "instance", "config"};
    int type = 0;
    for (int i = 0; i < 18; ++i)
        if (strcasecmp(call.item(0), kTypeWords[i]) == 0) type = i + 1;
    if (type == 0) return Outcome::Done;
    Engine& e = commandEngine(call);
    int shown = 0;
    const int count = e.sceneGetNodeCount();
    for (int i = 0; i < count; ++i) {
        Resource* node = e.getNode(i);
        if (node && node->getType() == type) debugPrint("%d) [%d] %s", ++shown, i, node->getName());
    }
    return Outcome::Done;
}
