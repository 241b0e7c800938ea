// The engine's fields, kept out of the public facade header: only the facade's area files (and
// the engine's tests) include this record; the game reaches the engine through its operations.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/AnimEvent.h"
#include "engine/base/FixedString.h"
#include "engine/base/PtrArray.h"
#include "engine/input/ClickGate.h"
#include "engine/input/Input.h"
#include "engine/schedule/Schedule.h"
#include "engine/listener/ScreenListener.h"
#include "engine/files/FileState.h"
#include "engine/music/MusicDevice.h"
#include "engine/raster/DrawRecord.h"
#include "engine/scene/NodeRegistry.h"
#include "engine/scene/SceneState.h"
#include "engine/sound/SoundDevice.h"
#include "engine/video/LoadWindow.h"
#include "engine/video/VideoCapture.h"
#include "engine/video/VideoDevice.h"
#include "platform/Win32.h"

class Shape;

// Each area keeps its fields in its own block.
struct EngineState {
    // facade and loop
    ScreenListener* listener_ = nullptr;
    bool running_ = false;
    bool paused_ = false;
    bool flag12_ = false;
    bool autoDraw_ = true;
    uint32_t framerate_ = 25;
    double engineTime_ = 0.0;
    double previousTime_ = 0.0;
    double secondsPerTick_ = 0.0;
    float frameDelta_ = 0.0f;
    float stepAccumulator_ = 0.0f;
    PtrArray drawList_{16};
    PtrArray forcedDrawList_{16};
    NodeRegistry allNodes_;
    // Positions in allNodes_ of the nodes not known to idle in a step, read at the list's change
    // count steppingAt_ (to be read again while it is ~0).
    std::vector<int32_t> stepping_;
    uint64_t steppingAt_ = ~uint64_t{0};
    HWND window_ = nullptr;
    FixedString shortNameText_;
    char shortNameNarrow_[64] = {};
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    bool active_ = true;
    bool stretch_ = false;
    int antialias_ = 0;
    int quality_ = 2;
    bool fullscreenSetting_ = true;
    float soundVolume_ = 0.7f;
    float musicVolume_ = 0.3f;
    int soundSampleRate_ = 11025;
    int soundNumChannels_ = 1;
    int soundBitsPerSample_ = 16;
    bool consoleEnabled_ = false;
    bool screenSaverWasActive_ = false;
    bool directXAvailable_ = true;
    bool inputEnabled_ = true;
    Shape* startupRoot_ = nullptr;
    Shape* currentRoot_ = nullptr;
    int scratchWidth_ = 0;
    int scratchHeight_ = 0;
    uint32_t* scratch_ = nullptr;
    // Something drew into the scratch buffer since it was last zeroed. It is allocated zeroed and
    // nothing draws into it yet, so render's clear (a megabyte at the default size, every frame)
    // is skipped while it holds only zeros; whatever draws into it must set this.
    bool scratchWritten_ = false;
    uint8_t specularRamp_[256][4] = {};
    char windowClassName_[32] = {};
    // video: the 32-bit BGRA frame buffer, display width x height, pitch width x 4
    uint32_t* frameBuffer_ = nullptr;
    // The colour of the last clearScreen (BGRA, opaque): what a drawn frame shows where no node is.
    uint32_t clearPixel_ = 0xFF000000u;
    // Whether the loop cleared or drew into the frame itself since the last rendered frame
    // (clearScreen, setScreenPixel): render then leaves the frame as the loop made it.
    bool framePreparedSinceRender_ = false;
    bool fullscreen_ = false;
    // What the frame buffer shows, as the blits that drew it, and what it was drawn for: a frame
    // whose blits and setting are the same is neither drawn nor presented, and one that differs
    // is drawn again where it differs. frameKnown_ is false when something else drew into the
    // frame (the catalogue, a composite, a frame the game keeps itself); shownKnown_ is false
    // when the window showed another picture (the loading panel): the next is then drawn or
    // presented whole.
    DrawRecord drawnRecord_;
    DrawRecord nextRecord_;
    DrawRecord* recording_ = nullptr;
    bool frameKnown_ = false;
    bool shownKnown_ = false;
    const uint32_t* drawnBuffer_ = nullptr;
    int drawnWidth_ = 0;
    int drawnHeight_ = 0;
    uint32_t drawnClearPixel_ = 0;
    uint32_t drawnDisplayChanges_ = 0;
    // Frames drawn (wholly or in part) and passes that had nothing new to show, for tests.
    uint64_t framesDrawn_ = 0;
    uint64_t framesUnchanged_ = 0;
    // Passes in a row that had nothing new to show: a scene standing still long enough is looked
    // at less often (see Engine::showChanges).
    uint32_t stillPasses_ = 0;
    // The library still prepares the catalogue's first visit a share a frame: frames keep coming.
    bool preparingVisit_ = false;
    // Reads of the display's time (the engine clock, the frame's length, the step fraction) made
    // outside the fixed steps since the last frame was shown, and whether an anim played in this
    // pass: what they draw may move at every display frame. Without either, nothing on screen
    // changes before the next step, and the pass waits for that step rather than for each
    // display frame between.
    uint32_t frameTimeReads_ = 0;
    bool animsPlayed_ = false;
    bool inStep_ = false;
    // The clock's counter as this pass's timed part began, while the loop's pass runs.
    bool inPass_ = false;
    int64_t passStartedAt_ = 0;
    // A catalogue visit ended since the last frame: the next one presented is the way back's end,
    // which a trace mark tells a timing script.
    bool visitLeft_ = false;
    // Video devices made so far: a new device may hand back a buffer at the old address.
    uint32_t videoDevices_ = 0;
    VideoDevice video_;
    VideoCapture capture_;
    // input and cursor
    InputState input_;
    ClickGate clicks_;
    // Frames presented so far, and the last screen that took the input (a stop's null listener
    // between two runs of one screen is no change of screen).
    uint64_t framesShown_ = 0;
    ScreenListener* lastScreen_ = nullptr;
    InputRoutes* inputRoutes_ = nullptr;
    // scheduled commands and messages
    Schedule schedule_;
    // True from a command refused by a full schedule until the schedule has room again: the
    // first refusal of such a run is said at once, those after it are counted and said together
    // (at most one line a second of engine time while the run lasts, and once more at its end).
    bool scheduleFullReported_ = false;
    int32_t scheduleRefusalsUnsaid_ = 0;
    double scheduleRefusalSaidAt_ = 0.0;
    FixedString scheduleLastRefused_;
    // loading window
    LoadWindow loadWindow_;
    // Clock counter when the panel was last presented (kLoadPanelNotPresented: not since shown).
    static constexpr int64_t kLoadPanelNotPresented = INT64_MIN;
    int64_t loadPanelPresentedAt_ = kLoadPanelNotPresented;
    // scene: object lists, rasteriser routines and render settings
    SceneState scene_;
    // resource files, packs, typed resource paths and the settings store
    FileState files_;
    // sound and music: the audio device with its mixer, and the synthesiser with the current song
    SoundDevice soundDevice_;
    MusicDevice musicDevice_;
    // anims: finished and looped reports of the current update, delivered after every anim ran
    std::vector<AnimEvent> animEvents_;

};
