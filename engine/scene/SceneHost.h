// What an engine object reaches beyond itself, answered by the engine that made it: the object
// lists, the scene and its draw list, the resource files, the screen listener and the raster
// target. Objects see this seam only, never the facade.
#pragma once

#include <vector>

#include "engine/raster/RasterTarget.h"

class FixedString;
class NodeRegistry;
class PtrArray;
class Resource;
class ScreenListener;
struct AnimEvent;
struct FileState;
struct SceneState;

class SceneHost {
public:
    virtual ~SceneHost() = default;

    // Every object the host made: unique names and the links a release must break.
    virtual NodeRegistry& allNodes() = 0;
    virtual SceneState& scene() = 0;
    // Filled by the transform walk, drawn in depth order.
    virtual PtrArray& drawList() = 0;
    // Finished and looped reports of the current update.
    virtual std::vector<AnimEvent>& animEvents() = 0;
    virtual FileState& files() = 0;
    // The base folder's name when no pack has set one.
    virtual const char* shortName() = 0;
    virtual ScreenListener* listener() = 0;
    // Chooses the primary and secondary routines of a blend mode at the current quality.
    virtual void selectRoutines(int blend) = 0;
    virtual RasterTarget rasterTarget() = 0;
    // Engine seconds, and the length of the frame being updated.
    virtual double time() = 0;
    virtual float frameDelta() = 0;
    // What the pointer widgets need of the input state.
    virtual bool inputEnabled() = 0;
    virtual int mouseX() = 0;
    virtual int mouseY() = 0;
    // Runs a command script (a clicked button's).
    virtual bool executeScript(const FixedString& name) = 0;
    // Drops the host's own links to an object about to be destroyed (the cursor sprite).
    virtual void dropOwnLinks(Resource* node) = 0;
};
