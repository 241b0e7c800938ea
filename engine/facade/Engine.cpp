// The engine object: construction, the process-wide instance, start-up and shutdown in their
// fixed order, and the facade operations that belong to the facade itself.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/console/CommandInterpreter.h"
#include "engine/facade/EngineCommands.h"
#include "engine/console/Console.h"
#include "engine/facade/EngineObjects.h"
#include "engine/facade/EngineServices.h"
#include "engine/scene/SceneHost.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/process/StartupMarks.h"
#include "platform/Window.h"

namespace {

Engine* g_engine = nullptr;

// Start-up's default settings, created in this order before any file is read.
struct DefaultVar {
    const char* key;
    const char* value;
    bool saved;
};
constexpr DefaultVar kDefaultVars[] = {
    {"title", "Brask Engine v1.0", false},
    {"displayWidth", "640", false},
    {"displayHeight", "480", false},
    {"windowFrame", "2", false},
    {"active", "1", false},
    {"stretch", "0", false},
    {"antialias", "0", false},
    {"autoDraw", "1", false},
    {"framerate", "25", false},
    {"verifyFiles", "0", false},
    {"soundSampleRate", "11025", false},
    {"soundNumChannels", "1", false},
    {"soundBitsPerSample", "16", false},
    {"fullscreen", "1", true},
    {"quality", "2", true},
    {"soundVolume", "0.7", true},
    {"musicVolume", "0.3", true},
    {"scratchWidth", "512", false},
    {"scratchHeight", "512", false},
    {"enableConsole", "0", false},
    {"showVersion", "0", false},
};

// Grey levels of the top sixteen specular ramp entries; everything below is black.
constexpr uint8_t kSpecularGreys[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 130, 150, 170, 190, 210, 255};

}  // namespace

ScreenListener* nullListener() {
    static ScreenListener listener;
    return &listener;
}

Engine* getEngine() { return g_engine; }
void setEngine(Engine* engine) {
    g_engine = engine;
    PackSet::setCurrent(engine ? &engine->state().files_.packs : nullptr);
}

Engine::Engine() : state_(std::make_unique<EngineState>()) {
    state_->listener_ = nullListener();
    services_ = std::make_unique<EngineServices>();
    sceneHost_ = makeSceneHost(*this);
}

Engine::~Engine() {
    std::free(state_->scratch_);
    if (g_engine == this) setEngine(nullptr);
}

void Engine::setServices(std::unique_ptr<EngineServices> services) {
    services_ = services ? std::move(services) : std::make_unique<EngineServices>();
}

EngineServices& Engine::services() { return *services_; }

void Engine::startup() {
    EngineServices& s = *services_;
    s.deleteLog();
    for (const DefaultVar& v : kDefaultVars) createVar(v.key, v.value, v.saved);
    state_->screenSaverWasActive_ = s.screenSaverActive();

    state_->shortNameText_.setNarrow(kShortName);
    std::snprintf(state_->shortNameNarrow_, sizeof state_->shortNameNarrow_, "%s", kShortName);
    s.mountPacks(*this);
    s.readSettingsFiles(*this);
    std::snprintf(state_->windowClassName_, sizeof state_->windowClassName_, "brask%u.%u", 0u, 11u);

    state_->displayWidth_ = getVarInt("displayWidth");
    state_->displayHeight_ = getVarInt("displayHeight");
    state_->active_ = getVarBool("active");
    state_->stretch_ = getVarBool("stretch");
    state_->autoDraw_ = getVarBool("autoDraw");
    state_->framerate_ = static_cast<uint32_t>(getVarInt("framerate"));
    state_->antialias_ = getVarInt("antialias");
    state_->quality_ = getVarInt("quality");
    state_->fullscreenSetting_ = getVarBool("fullscreen");
    state_->soundVolume_ = getVarFloat("soundVolume");
    state_->musicVolume_ = getVarFloat("musicVolume");
    state_->soundSampleRate_ = getVarInt("soundSampleRate");
    state_->soundNumChannels_ = getVarInt("soundNumChannels");
    state_->soundBitsPerSample_ = getVarInt("soundBitsPerSample");
    state_->consoleEnabled_ = getVarBool("enableConsole");

    state_->window_ = s.createWindow(*this, getVarInt("windowFrame"));
    resetTime();
    state_->running_ = false;
    state_->paused_ = false;

    state_->startupRoot_ = s.createRootShape(*this);
    state_->currentRoot_ = state_->startupRoot_;

    // A stop signal by now (one that cut a long settings file's read short, most likely) ends the
    // run before anything shows: the sound and music devices, whose threads would take the
    // processor from the way out, and the picture's buffers are not made, nor the scratch block;
    // the shutdown takes apart what stands.
    const bool stopping = stopSignalled();
    state_->directXAvailable_ = true;
    if (!stopping) {
        if (!s.createSoundDevice(*this)) state_->directXAvailable_ = false;
        if (!s.createMusicDevice(*this)) state_->directXAvailable_ = false;
    }
    if (!state_->directXAvailable_)
        MessageBoxA(state_->window_, "DirectX unavailable.  Falling back on basic audio/video functionality.",
                    "DirectX error", MB_OK);

    s.registerRasterRoutines(*this);
    s.buildResourcePaths(*this);
    if (!stopping) setFullscreen(state_->fullscreenSetting_);
    soundSetMasterVolume(state_->soundVolume_);
    musicSetMasterVolume(state_->musicVolume_);

    state_->scratchWidth_ = getVarInt("scratchWidth");
    state_->scratchHeight_ = getVarInt("scratchHeight");
    std::free(state_->scratch_);
    state_->scratch_ = nullptr;
    if (!stopping && state_->scratchWidth_ > 0 && state_->scratchHeight_ > 0)
        state_->scratch_ = static_cast<uint32_t*>(
            std::calloc(static_cast<size_t>(state_->scratchWidth_) * static_cast<size_t>(state_->scratchHeight_), 4));
    state_->scratchWritten_ = false;

    for (int i = 0; i < 256; ++i) {
        uint8_t grey = i >= 240 ? kSpecularGreys[i - 240] : 0;
        state_->specularRamp_[i][0] = grey;
        state_->specularRamp_[i][1] = grey;
        state_->specularRamp_[i][2] = grey;
        state_->specularRamp_[i][3] = 255;
    }

    s.createLoadWindow(*this);
    s.createConsole(*this);
    ShowCursor(false);
}

void Engine::shutdown() {
    // For a watcher measuring what a stop signal cost: the run is over, what follows is the same
    // whatever ended it.
    platform::stopMark();
    EngineServices& s = *services_;
    state_->consoleEnabled_ = false;
    console_.reset();
    musicStop();
    // The window goes first: it is the player's answer to a close or a stop signal, and the
    // settings' write waits on a busy disk (its sync up to a fifth of a second) while leaving full
    // screen waits on the window manager; one after the other they took the window past the half
    // second. The window is destroyed as it stands, full screen: leaving full screen first cost
    // some thirty round trips to the X server and a wait for the window manager's resize. The
    // settings come next, before the rest of the teardown: the nodes, the sound and
    // music devices (joining a song's worker) and the packs can each take their time when a stop
    // signal ends the run mid-level, and a session that ends the game meanwhile (or a fault in that
    // teardown) must not cost the player's settings.
    setVarFloat("soundVolume", soundGetMasterVolume());
    setVarFloat("musicVolume", musicGetMasterVolume());
    s.destroyLoadWindow(*this);
    s.releaseVideo(*this);
    s.destroyWindow(*this, state_->window_);
    state_->window_ = nullptr;
    exitStage("window-down");
    s.writeUserSettings(*this);
    exitStage("settings-written");

    std::free(state_->scratch_);
    state_->scratch_ = nullptr;
    ShowCursor(true);

    s.destroyNodes(*this);
    state_->startupRoot_ = nullptr;
    state_->currentRoot_ = nullptr;
    state_->allNodes_.clear();
    state_->drawList_.clear();
    state_->forcedDrawList_.clear();
    clearScheduled();

    s.destroySoundDevice(*this);
    s.destroyMusicDevice(*this);

    state_->running_ = false;
    state_->paused_ = false;
    state_->engineTime_ = 0.0;
    state_->previousTime_ = 0.0;
    state_->displayWidth_ = 0;
    state_->displayHeight_ = 0;

    s.unmountPacks(*this);
    s.setScreenSaverActive(state_->screenSaverWasActive_);
    s.freeRasterRoutines(*this);
}

void Engine::setListener(ScreenListener* listener) {
    state_->listener_ = listener ? listener : nullListener();
    if (!listener || listener == nullListener()) return;
    // Another screen takes the input: a click under way, or made before it was shown, is not its.
    if (state_->lastScreen_ && state_->lastScreen_ != listener) state_->clicks_.screenChanged(state_->framesShown_);
    state_->lastScreen_ = listener;
}

void Engine::enableFlag12() { state_->flag12_ = true; }
void Engine::disableFlag12() { state_->flag12_ = false; }
bool Engine::getFlag12() { return state_->flag12_; }

void Engine::showWindow() { ShowWindow(state_->window_, true); }
void Engine::hideWindow() { ShowWindow(state_->window_, false); }

void Engine::setWindowTitle(const FixedString& title) {
    FixedString t = title;
    SetWindowText(state_->window_, t.toNarrow());
}

void Engine::seedRandom(int seed) { platform::seedRandom(static_cast<uint32_t>(seed)); }

ScreenListener* Engine::getListener() const { return state_->listener_; }

HWND Engine::getWindowHandle() const { return state_->window_; }

const char* Engine::shortName() const { return state_->shortNameNarrow_; }

uint32_t* Engine::getFrameBuffer() {
    // Whoever asks may draw into it: the next frame is drawn whole.
    state_->frameKnown_ = false;
    return state_->frameBuffer_;
}

int Engine::getBitsPerPixel() { return state_->video_.bitsPerPixel(); }
