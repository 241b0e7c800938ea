// The engine object: construction, the process-wide instance, start-up and shutdown in their
// fixed order, and the facade operations that belong to the facade itself.
#include "engine/Engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/console/CommandInterpreter.h"
#include "engine/facade/CommandTable.h"
#include "engine/facade/Console.h"
#include "engine/facade/EngineObjects.h"
#include "engine/facade/EngineServices.h"
#include "engine/scene/SceneHost.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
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
    PackSet::setCurrent(engine ? &engine->files_.packs : nullptr);
}

Engine::Engine() : listener_(nullListener()), drawList_(16), forcedDrawList_(16), allNodes_(16) {
    services_ = std::make_unique<EngineServices>();
    sceneHost_ = makeSceneHost(*this);
}

Engine::~Engine() {
    std::free(scratch_);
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
    screenSaverWasActive_ = s.screenSaverActive();

    shortNameText_.setNarrow(kShortName);
    std::snprintf(shortNameNarrow_, sizeof shortNameNarrow_, "%s", kShortName);
    s.mountPacks(*this);
    s.readSettingsFiles(*this);
    std::snprintf(windowClassName_, sizeof windowClassName_, "brask%u.%u", 0u, 11u);

    displayWidth_ = getVarInt("displayWidth");
    displayHeight_ = getVarInt("displayHeight");
    active_ = getVarBool("active");
    stretch_ = getVarBool("stretch");
    autoDraw_ = getVarBool("autoDraw");
    framerate_ = static_cast<uint32_t>(getVarInt("framerate"));
    antialias_ = getVarInt("antialias");
    quality_ = getVarInt("quality");
    fullscreenSetting_ = getVarBool("fullscreen");
    soundVolume_ = getVarFloat("soundVolume");
    musicVolume_ = getVarFloat("musicVolume");
    soundSampleRate_ = getVarInt("soundSampleRate");
    soundNumChannels_ = getVarInt("soundNumChannels");
    soundBitsPerSample_ = getVarInt("soundBitsPerSample");
    consoleEnabled_ = getVarBool("enableConsole");

    window_ = s.createWindow(*this, getVarInt("windowFrame"));
    resetTime();
    running_ = false;
    paused_ = false;

    startupRoot_ = s.createRootShape(*this);
    currentRoot_ = startupRoot_;

    directXAvailable_ = true;
    if (!s.createSoundDevice(*this)) directXAvailable_ = false;
    if (!s.createMusicDevice(*this)) directXAvailable_ = false;
    if (!directXAvailable_)
        MessageBoxA(window_, "DirectX unavailable.  Falling back on basic audio/video functionality.",
                    "DirectX error", MB_OK);

    s.registerRasterRoutines(*this);
    s.buildResourcePaths(*this);
    setFullscreen(fullscreenSetting_);
    soundSetMasterVolume(soundVolume_);
    musicSetMasterVolume(musicVolume_);

    scratchWidth_ = getVarInt("scratchWidth");
    scratchHeight_ = getVarInt("scratchHeight");
    std::free(scratch_);
    scratch_ = nullptr;
    if (scratchWidth_ > 0 && scratchHeight_ > 0)
        scratch_ = static_cast<uint32_t*>(
            std::calloc(static_cast<size_t>(scratchWidth_) * static_cast<size_t>(scratchHeight_), 4));

    for (int i = 0; i < 256; ++i) {
        uint8_t grey = i >= 240 ? kSpecularGreys[i - 240] : 0;
        specularRamp_[i][0] = grey;
        specularRamp_[i][1] = grey;
        specularRamp_[i][2] = grey;
        specularRamp_[i][3] = 255;
    }

    s.createLoadWindow(*this);
    s.createConsole(*this);
    ShowCursor(false);
}

void Engine::shutdown() {
    EngineServices& s = *services_;
    consoleEnabled_ = false;
    console_.reset();
    musicStop();

    std::free(scratch_);
    scratch_ = nullptr;
    ShowCursor(true);

    s.destroyNodes(*this);
    startupRoot_ = nullptr;
    currentRoot_ = nullptr;
    allNodes_.clear();
    drawList_.clear();
    forcedDrawList_.clear();
    clearScheduled();

    s.destroyLoadWindow(*this);
    s.releaseVideo(*this);
    s.destroySoundDevice(*this);
    s.destroyMusicDevice(*this);

    s.destroyWindow(*this, window_);
    window_ = nullptr;
    running_ = false;
    paused_ = false;
    engineTime_ = 0.0;
    previousTime_ = 0.0;
    displayWidth_ = 0;
    displayHeight_ = 0;

    s.unmountPacks(*this);
    s.setScreenSaverActive(screenSaverWasActive_);

    setVarFloat("soundVolume", soundGetMasterVolume());
    setVarFloat("musicVolume", musicGetMasterVolume());
    s.writeUserSettings(*this);
    s.freeRasterRoutines(*this);
}

void Engine::setListener(ScreenListener* listener) { listener_ = listener ? listener : nullListener(); }

void Engine::enableFlag12() { flag12_ = true; }
void Engine::disableFlag12() { flag12_ = false; }
bool Engine::getFlag12() { return flag12_; }

void Engine::showWindow() { ShowWindow(window_, true); }
void Engine::hideWindow() { ShowWindow(window_, false); }

void Engine::setWindowTitle(const FixedString& title) {
    FixedString t = title;
    SetWindowText(window_, t.toNarrow());
}

void Engine::seedRandom(int seed) { platform::seedRandom(static_cast<uint32_t>(seed)); }
