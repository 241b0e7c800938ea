// The engine's state for files and settings: the mounted packs with the open resource files, the
// typed resource path formats, the settings store and its file's writer.
#pragma once

#include <memory>

#include "engine/settings/ConfigStore.h"
#include "engine/settings/SettingsWriter.h"
#include "engine/files/ResFile.h"
#include "engine/files/ResourcePaths.h"

struct FileState {
    PackSet packs;
    ResourcePaths paths;
    // Created by the first settings call of start-up, destroyed after shutdown saved it.
    std::unique_ptr<ConfigStore> settings;
    // Writes "user.cfg" in order, in the background before a catalogue visit, at once at exit.
    SettingsWriter settingsWriter;
};
