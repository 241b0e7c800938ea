// Engine facade: config store operations and the engine variables (the settings store); the
// start-up and shutdown services that read the settings files and write "user.cfg".
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/settings/ConfigStore.h"
#include "engine/settings/SettingsWriter.h"
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/FramerateLimit.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineServices.h"
#include "engine/facade/EngineObjects.h"
#include "engine/files/PlayerFiles.h"
#include "engine/scene/ResourceOps.h"
#include "platform/Path.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "platform/process/TraceMarks.h"

namespace {

// Keys cross the facade wide and are looked up narrow.
struct NarrowKey {
    explicit NarrowKey(const FixedString& key) : text(key) {}
    const char* get() { return text.toNarrow(); }
    FixedString text;
};

// Settings files are edited by hand. Values outside these bounds cannot work: SDL refuses windows
// over 16384 pixels and the frame buffer's byte count must fit an int; a fixed step shorter than a
// millisecond makes one update run for minutes.
struct SettingRange {
    const char* key;
    int lowest;
    int highest;
};
constexpr int kLargestDisplaySide = 8192;
constexpr SettingRange kSettingRanges[] = {
    {"displayWidth", 64, kLargestDisplaySide},  {"displayHeight", 48, kLargestDisplaySide}, {"framerate", 0, kHighestFramerate},
    {"scratchWidth", 0, 4096},   {"scratchHeight", 0, 4096},
};

// The master volumes run from silence (0) to full (1). A hand-edited file may say "nan", "inf" or
// "-inf", which strtod reads as such: an infinity is held to the end it points past, and no number
// at all to the setting's default, as a text that names no volume says nothing of how loud to be.
struct VolumeSetting {
    const char* key;
    float fallback;
};
constexpr VolumeSetting kVolumeSettings[] = {{"soundVolume", 0.7f}, {"musicVolume", 0.3f}};
// How long the exit's save waits for the disk to confirm it before it goes on with the file put in
// place unsynced (a quiet disk confirms in a few milliseconds).
constexpr int kExitSyncMillis = 200;

void holdVolumesInRange(ConfigStore& store) {
    for (const VolumeSetting& v : kVolumeSettings) {
        if (!store.has(v.key)) continue;
        const double value = store.getFloat(v.key);
        // A text with no number at its start ("abc", nothing) reads as 0, which would silence it.
        const char* text = store.getString(v.key);
        char* end = nullptr;
        std::strtod(text, &end);
        const bool noNumber = std::isnan(value) || end == text;
        if (!noNumber && value >= 0.0 && value <= 1.0) continue;
        const float held = noNumber ? v.fallback : value < 0.0 ? 0.0f : 1.0f;
        if (noNumber)
            reportProblem("Settings: %s=%s is not a number; %g is used.", v.key, text, static_cast<double>(held));
        else
            reportProblem("Settings: %s=%s is outside 0 to 1; %g is used.", v.key, text, static_cast<double>(held));
        store.setFloat(v.key, held);
    }
}

// The game's own picture size: what its data files ask, before the player's file.
struct PictureSize {
    int width = 0;
    int height = 0;
};

void holdSettingsInRange(ConfigStore& store, const PictureSize& picture) {
    holdVolumesInRange(store);
    for (const SettingRange& r : kSettingRanges) {
        if (!store.has(r.key)) continue;
        // The frame is never smaller than the game's own picture: its pictures are placed at their
        // own size, so a smaller frame cut them, down to a corner with the title's button outside.
        int lowest = r.lowest;
        if (std::strcmp(r.key, "displayWidth") == 0) lowest = std::max(lowest, picture.width);
        if (std::strcmp(r.key, "displayHeight") == 0) lowest = std::max(lowest, picture.height);
        const int v = store.getInt(r.key);
        const int held = v < lowest ? lowest : v > r.highest ? r.highest : v;
        // A value that reads as a number in range is left as written.
        if (held == v) continue;
        reportProblem("Settings: %s=%s is outside %d to %d; %d is used.", r.key, store.getString(r.key), lowest,
                      r.highest, held);
        store.setInt(r.key, held);
    }
    // A frame buffer larger than the screen makes every frame (and the answer to a stop request)
    // slow for pixels nobody sees: the game's size is held to the part of the display a window can
    // take, or in full screen, where the game covers the panels too, to the whole display. Never
    // below the game's own picture, though: on a display smaller than it the platform scales the
    // whole picture down to fit, where a smaller frame would cut it.
    const bool fullscreen = store.has("fullscreen") && store.getBool("fullscreen");
    int boundWidth = 0, boundHeight = 0;
    if (fullscreen ? !platform::DisplaySize(&boundWidth, &boundHeight)
                   : !platform::UsableDisplaySize(&boundWidth, &boundHeight))
        return;
    const struct {
        const char* key;
        int display;
        int picture;
    } sides[] = {{"displayWidth", boundWidth, picture.width}, {"displayHeight", boundHeight, picture.height}};
    for (const auto& side : sides) {
        const int bound = std::max(side.display, side.picture);
        if (!store.has(side.key) || store.getInt(side.key) <= bound) continue;
        const bool ownPicture = bound != side.display;
        reportProblem("Settings: %s=%s is larger than the display's %s %d x %d; %s%d is used%s.", side.key,
                      store.getString(side.key), fullscreen ? "whole" : "usable", boundWidth, boundHeight,
                      ownPicture ? "the game's own " : "", bound, ownPicture ? ", scaled down to fit" : "");
        store.setInt(side.key, bound);
    }
}

}  // namespace

ConfigStore* Engine::createConfig() {
    auto* config = new ConfigStore(&sceneHost());
    config->setName("config");
    enlist(*this, config, &state_->scene_.configs, false);
    return config;
}

ConfigStore* Engine::loadConfig(const FixedString& name) {
    FixedString n = name;
    const std::string narrow = n.toNarrow();
    auto* config = new ConfigStore(&sceneHost());
    config->setName(narrow.c_str());
    // Level names come from data and scripts: one that climbs out of the configs folder is read
    // as no file at all.
    if (platform::staysInside("configs", "configs/" + narrow + ".cfg")) {
        char relative[700];
        state_->files_.paths.make(ResourceKind::Config, narrow.c_str(), relative, sizeof relative);
        config->load((std::string(shortName()) + relative).c_str());
    } else {
        debugPrint("loadConfig: %.200s leaves the configs folder; refused", narrow.c_str());
    }
    enlist(*this, config, &state_->scene_.configs, false);
    pumpLoadWindow();
    return config;
}

ConfigStore* Engine::loadConfigFile(const FixedString& folder, const FixedString& name) {
    FixedString f = folder;
    FixedString n = name;
    const std::string path = std::string(f.toNarrow()) + "/" + n.toNarrow();
    auto* config = new ConfigStore(&sceneHost());
    config->setName(n.toNarrow());
    config->load(path.c_str());
    enlist(*this, config, &state_->scene_.configs, false);
    pumpLoadWindow();
    return config;
}

void Engine::releaseConfig(ConfigStore* config) { releaseResource(*this, config, state_->scene_.configs); }

ConfigStore& Engine::settings() {
    if (!state_->files_.settings) state_->files_.settings = std::make_unique<ConfigStore>(&sceneHost());
    return *state_->files_.settings;
}

bool Engine::configGetBool(ConfigStore* config, const FixedString& key) {
    return config && config->getBool(NarrowKey(key).get());
}

int Engine::configGetInt(ConfigStore* config, const FixedString& key) {
    return config ? config->getInt(NarrowKey(key).get()) : 0;
}

float Engine::configGetFloat(ConfigStore* config, const FixedString& key) {
    return config ? static_cast<float>(config->getFloat(NarrowKey(key).get())) : 0.0f;
}

FixedString Engine::configGetString(ConfigStore* config, const FixedString& key) {
    return FixedString(config ? config->getString(NarrowKey(key).get()) : "");
}

void Engine::configSetBool(ConfigStore* config, const FixedString& key, bool value) {
    if (config) config->setBool(NarrowKey(key).get(), value);
}

void Engine::configSetInt(ConfigStore* config, const FixedString& key, int value) {
    if (config) config->setInt(NarrowKey(key).get(), value);
}

void Engine::configSetFloat(ConfigStore* config, const FixedString& key, float value) {
    if (config) config->setFloat(NarrowKey(key).get(), value);
}

void Engine::configSetString(ConfigStore* config, const FixedString& key, const FixedString& value) {
    if (config) config->setString(NarrowKey(key).get(), value);
}

FixedString Engine::configGetName(ConfigStore* config) { return config ? config->getFileName() : FixedString(); }

void Engine::configSetFileName(ConfigStore* config, const FixedString& fileName) {
    if (config) config->setFileName(fileName);
}

bool Engine::configSave(ConfigStore* config) {
    if (!config) return false;
    FixedString name = config->getFileName();
    return config->save(name.toNarrow());
}

bool Engine::configExists(const FixedString& name) {
    char path[600];
    state_->files_.paths.make(ResourceKind::Config, NarrowKey(name).get(), path, sizeof path);
    return state_->files_.packs.exists(path);
}

void Engine::createVar(const FixedString& name, const FixedString& value, bool saved) {
    settings().create(NarrowKey(name).get(), value, saved);
}

bool Engine::getVarBool(const FixedString& name) { return settings().getBool(NarrowKey(name).get()); }

int Engine::getVarInt(const FixedString& name) { return settings().getInt(NarrowKey(name).get()); }

float Engine::getVarFloat(const FixedString& name) {
    return static_cast<float>(settings().getFloat(NarrowKey(name).get()));
}

FixedString Engine::getVarString(const FixedString& name) {
    return FixedString(settings().getString(NarrowKey(name).get()));
}

void Engine::setVarBool(const FixedString& name, bool value) { settings().setBool(NarrowKey(name).get(), value); }

void Engine::setVarInt(const FixedString& name, int value) { settings().setInt(NarrowKey(name).get(), value); }

void Engine::setVarFloat(const FixedString& name, float value) {
    settings().setFloat(NarrowKey(name).get(), value);
}

void Engine::setVarString(const FixedString& name, const FixedString& value) {
    settings().setString(NarrowKey(name).get(), value);
}

void Engine::setVarSave(const FixedString& name, bool saved) { settings().setSave(NarrowKey(name).get(), saved); }

void EngineServices::readSettingsFiles(Engine& engine) {
    ConfigStore& store = engine.settings();
    char path[300];
    store.setDefaultSave(false);
    std::snprintf(path, sizeof path, "%s/brask.cfg", engine.shortName());
    store.load(path);
    std::snprintf(path, sizeof path, "%s/game.cfg", engine.shortName());
    store.load(path);
    const PictureSize picture{std::clamp(store.getInt("displayWidth"), 0, kLargestDisplaySide),
                              std::clamp(store.getInt("displayHeight"), 0, kLargestDisplaySide)};
    store.setDefaultSave(true);
    if (!userSettingsReadPath().empty()) {
        // For a watcher timing a stop signal during a long read (the second mark's value: 1 when
        // the read was cut short).
        platform::traceMark("settings-reading");
        store.load(userSettingsReadPath().c_str());
        platform::traceMark("settings-read", store.wasCutShort() ? 1 : 0);
    }
    // The console switch is a default that is not saved; once turned on it is kept in "user.cfg",
    // so the player's own line survives the next exit.
    if (store.getBool("enableConsole")) store.setSave("enableConsole", true);
    holdSettingsInRange(store, picture);
}

namespace {

// The text "user.cfg" is to hold (the master volumes taken in), or false when nothing is to be
// written: a reading cut short, or no settings folder.
bool userSettingsText(Engine& engine, std::string& text) {
    ConfigStore& store = engine.settings();
    // The volumes live in the mixer while the game runs; the file takes them as they stand.
    engine.setVarFloat("soundVolume", engine.soundGetMasterVolume());
    engine.setVarFloat("musicVolume", engine.musicGetMasterVolume());
    // The music volume is stored as given (a console command may set any float): what is written
    // is held as what is read, so the file never keeps a volume the next start must correct.
    holdVolumesInRange(store);
    // A stop signal cut the reading short: the store holds only part of the player's file, and
    // nothing was played, so the file on disk is the whole truth and stays as it is.
    if (store.wasCutShort()) {
        debugPrint("Settings: reading was cut short by a stop signal; \"user.cfg\" is left as it was.");
        return false;
    }
    // Without a settings folder the player has already been told; there is nothing to write to.
    if (userSettingsPath().empty()) return false;
    text = store.savedText();
    return true;
}

}  // namespace

bool EngineServices::saveUserSettings(Engine& engine) {
    std::string text;
    if (!userSettingsText(engine, text)) return false;
    // What stands at the name (the old file, or a folder of the player's) stays as it was when the
    // new file cannot be written: the save replaces it only at the end. A background write still in
    // hand is overtaken, never waited for (its older text can no longer land), and the disk is
    // given a moment to take this one: the way out answers within half a second whatever the disk.
    if (engine.state().files_.settingsWriter.writeNow(userSettingsPath(), text, kExitSyncMillis)) return true;
    const int error = errno;
    SettingsWriter::sayNotSaved(userSettingsPath(), error);
    return false;
}

void EngineServices::saveUserSettingsLater(Engine& engine) {
    std::string text;
    if (userSettingsText(engine, text)) engine.state().files_.settingsWriter.writeLater(userSettingsPath(), std::move(text));
}

void EngineServices::writeUserSettings(Engine& engine) {
    (void)saveUserSettings(engine);
    engine.settings().clear();
    engine.state().files_.settings.reset();
}
