// The engine's state for files and settings: the mounted packs with the open resource files, the
// typed resource path formats and the settings store.
#pragma once

#include <memory>

#include "engine/settings/ConfigStore.h"
#include "engine/files/ResFile.h"
#include "engine/files/ResourcePaths.h"

struct FileState {
    PackSet packs;
    ResourcePaths paths;
    // Created by the first settings call of start-up, destroyed after shutdown saved it.
    std::unique_ptr<ConfigStore> settings;
};
