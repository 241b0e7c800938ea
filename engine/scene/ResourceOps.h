// What the engine's release operations share beyond the object lists: every link from anims,
// instances, fonts and texts to an object that is about to be destroyed is dropped first.
#pragma once

class Resource;
class SceneHost;

// Drops every play driving the object, its queued anim reports, its entries in instances, font
// or sheet pointers that other objects hold to it, and whatever each object's own forgetLink lets
// go of (the sprites and fonts of widgets, the texture of an emitter). Safe during shutdown: it only visits
// objects still in the all-nodes list.
void forgetLinks(SceneHost& host, Resource* node);
