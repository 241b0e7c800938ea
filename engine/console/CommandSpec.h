// One entry of a command table: a command's name, the arguments it reads and the call it makes.
#pragma once

#include "engine/console/CommandCall.h"

// A signature lists a command's items in order, one letter each:
//   i  "%d" integer         b  "%d" taken as a truth value   f  "%f" float
//   w  "%s" word            n  "%s" new node name (must be free)
//   t  quoted text after the first word (not counted)   r  the whole argument text
//   a node of a kind: A any, H shape or any kind of shape, P sprite, I image, O font, M anim,
//   W window or any widget, B button, R radio, Q checkbox, L slider, E emitter, T text,
//   X textbox, S sound, U music,
//   C config, K instance.
// Items after '[' are optional: the count read must be the required count or the full count.
// An empty signature takes no argument text at all.
struct CommandSpec {
    const char* name;
    const char* signature;
    Outcome (*run)(CommandCall& call);
    // Two-node commands whose second node is looked up (and reported missing) first.
    bool secondFirst = false;
};
