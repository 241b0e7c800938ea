// The commands whose arguments follow rules of their own, and the steps that several commands
// share (naming a new node, turning '\' into line breaks).
#pragma once

#include "engine/console/CommandCall.h"

class Resource;

// Gives the node made by a create or load command the name in item k. A load that answers no
// node is reported as an error rather than named.
Outcome nameNode(CommandCall& call, Resource* node, int k);
// Whether a release command may free its node: only what commands made; says why not.
bool releasable(CommandCall& call);
template <class T>
Outcome named(CommandCall& call, T* node, int k) {
    // Every engine object derives from Resource alone (see CommandCall::node).
    return nameNode(call, reinterpret_cast<Resource*>(node), k);
}

// The text with every backslash turned into a line feed.
FixedString linesOf(const FixedString& text);

Outcome runNodePlayAnim(CommandCall& call);
Outcome runSoundPlay(CommandCall& call);
Outcome runNodeSetName(CommandCall& call);
Outcome runShapeSetBlendFunc(CommandCall& call);
Outcome runTextSetJustify(CommandCall& call);
Outcome runSetValue(CommandCall& call);
Outcome runGetValue(CommandCall& call);
Outcome runList(CommandCall& call);
