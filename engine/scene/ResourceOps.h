// What the engine's release operations share beyond the object lists: every link from anims,
// instances, fonts and texts to an object that is about to be destroyed is dropped first.
#pragma once

class Engine;
class PtrArray;
class Resource;

// Adds a new object to the all-nodes list and its own list (when given); shapes also join the
// shape list and become children of the current root.
void enlist(Engine& engine, Resource* node, PtrArray* list, bool isShape);

// Releases an object that is not a shape: only objects the engine made, and each once.
void releaseResource(Engine& engine, Resource* node, PtrArray& list);

// Drops every play driving the object, its queued anim reports, its entries in instances, and
// font or sheet pointers that other objects hold to it. Safe during shutdown: it only visits
// objects still in the all-nodes list.
void forgetLinks(Engine& engine, Resource* node);
