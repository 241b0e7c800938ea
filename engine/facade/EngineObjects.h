// What the facade's object operations share: joining a new object to the engine's lists, and the
// scene host the engine hands to every object it makes. Not for use outside the facade.
#pragma once

#include <memory>

class Engine;
class PtrArray;
class Resource;
class SceneHost;

// Adds a new object to the all-nodes list and its own list (when given); shapes also join the
// shape list and become children of the current root.
void enlist(Engine& engine, Resource* node, PtrArray* list, bool isShape);

// Releases an object that is not a shape: only objects the engine made, and each once.
void releaseResource(Engine& engine, Resource* node, PtrArray& list);

std::unique_ptr<SceneHost> makeSceneHost(Engine& engine);
