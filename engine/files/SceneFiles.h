// Reading a typed resource ("/images/<name>.tga", "/sprites/<name>.spr", ...) through the engine's
// resource lookup (data folder, numbered folders, ".apk" packs). Kept in one place for every loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/ResourcePaths.h"

struct FileState;

// Reads the whole resource of the kind and the name, wherever the lookup finds it (a loose file or
// a pack entry). False without files, when nothing holds it, or when the name would climb out of
// the data folder; `path` gets the key that was looked up. Before the packs are mounted the base
// folder is `shortName` (the engine's short name when that is empty or null).
bool readTypedResource(FileState* files, const char* shortName, ResourceKind kind, const char* name, std::vector<uint8_t>& out,
                       std::string& path);

// True once the run is ending (a stop signal came): reads are then cut short on purpose, so a read
// that failed says nothing about the file and the loaders must not report it as missing.
bool resourceReadsCancelled();
