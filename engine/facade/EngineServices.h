// The services that start-up builds and shutdown tears down, as one replaceable object: the real
// ones by default, fakes in tests (which then observe the order of start-up and shutdown).
#pragma once

#include "platform/Win32.h"

class Engine;
class Shape;

struct EngineServices {
    virtual ~EngineServices() = default;

    virtual void deleteLog();
    virtual bool screenSaverActive();
    virtual void setScreenSaverActive(bool active);
    virtual void mountPacks(Engine& engine);
    virtual void unmountPacks(Engine& engine);
    // Reads "%s/brask.cfg", "%s/game.cfg" and "user.cfg" into the settings store.
    virtual void readSettingsFiles(Engine& engine);
    // Writes "user.cfg" from the store (the master volumes taken in), which stays as it is; false
    // when nothing was written.
    virtual bool saveUserSettings(Engine& engine);
    // The same text, written in the background (the frame never waits on the disk's sync); a later
    // saveUserSettings waits for that write rather than be overtaken by it. A write that fails says
    // so on a line from its thread.
    virtual void saveUserSettingsLater(Engine& engine);
    // Saves "user.cfg" as above, then empties the store (shutdown).
    virtual void writeUserSettings(Engine& engine);
    virtual HWND createWindow(Engine& engine, int windowFrame);
    virtual void destroyWindow(Engine& engine, HWND hwnd);
    // Answer false when the device is missing (the engine then falls back to basic output).
    virtual bool createSoundDevice(Engine& engine);
    virtual bool createMusicDevice(Engine& engine);
    virtual void destroySoundDevice(Engine& engine);
    virtual void destroyMusicDevice(Engine& engine);
    virtual void registerRasterRoutines(Engine& engine);
    virtual void freeRasterRoutines(Engine& engine);
    virtual void buildResourcePaths(Engine& engine);
    virtual void releaseVideo(Engine& engine);
    virtual void createLoadWindow(Engine& engine);
    virtual void destroyLoadWindow(Engine& engine);
    virtual void createConsole(Engine& engine);
    // Unloads and destroys every node of the all-nodes list and the start-up root.
    virtual void destroyNodes(Engine& engine);
    virtual Shape* createRootShape(Engine& engine);
};
