// Reading a typed resource ("/images/%s.tga", "/sprites/%s.spr") through the engine's lookup
// (data folder, numbered folders, packs). Kept in one place for every scene loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Engine;

// Reads the whole resource named by the format and the name. False when it cannot be opened or
// when the name would climb out of the data folder; `path` gets the key that was looked up.
bool readTypedResource(Engine* engine, const char* format, const char* name, std::vector<uint8_t>& out,
                       std::string& path);
