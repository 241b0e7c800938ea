// Typed resource reads for the scene loaders.
#include "engine/SceneFiles.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/ResFile.h"
#include "platform/Path.h"

bool readTypedResource(Engine* engine, const char* format, const char* name, std::vector<uint8_t>& out,
                       std::string& path) {
    out.clear();
    char rel[600];
    std::snprintf(rel, sizeof rel, format, name ? name : "");
    const char* base = Engine::kShortName;
    if (engine && engine->files_.packs.baseFolder()[0])
        base = engine->files_.packs.baseFolder();
    else if (engine && engine->shortName()[0])
        base = engine->shortName();
    path = std::string(base) + rel;
    // Names come from data files and commands: one that climbs out of the data folder is refused.
    if (!platform::staysInside(base, path)) return false;
    if (!engine) return false;
    ResFile* file = engine->files_.packs.lookup(base, rel, "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = file->read(buffer, 1, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
    file->close();
    return true;
}
