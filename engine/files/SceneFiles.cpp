// Typed resource reads for the scene loaders.
#include "engine/files/SceneFiles.h"

#include "engine/files/FileState.h"
#include "engine/files/ResFile.h"
#include "platform/Path.h"
#include "platform/process/StopSignals.h"

bool readTypedResource(FileState* files, const char* shortName, ResourceKind kind, const char* name, std::vector<uint8_t>& out,
                       std::string& path) {
    out.clear();
    static const ResourcePaths kDefaultPaths;  // names the key in messages when no files exist
    char rel[600];
    (files ? files->paths : kDefaultPaths).make(kind, name ? name : "", rel, sizeof rel);
    // Before the packs are mounted there is no base folder; the short name stands in, so a typed
    // path ("/images/...") is never looked up from the root of the file system.
    const char* base = files ? files->packs.baseFolder() : "";
    if (!base[0]) base = files && shortName && shortName[0] ? shortName : kEngineShortName;
    path = std::string(base) + rel;
    if (!files) return false;
    // A run asked to end reads no more data: the loaders answer their empty objects at once, so a
    // stop during loading is answered without loading the rest of the game first.
    if (resourceReadsCancelled()) return false;
    // Names come from data files and commands: one that climbs out of the data folder is refused.
    // Only the part below the folder is judged, so the folder's own name cannot be climbed back
    // over ("Pelmo/../x").
    const char* below = rel;
    while (*below == '/' || *below == '\\') ++below;
    if (!platform::staysInside(".", below)) return false;
    // The same lookup ResFile::open makes: loose file, numbered folders, then the packs' entries,
    // read in one read of the resource's own length straight into `out`.
    return files->packs.readWhole(base, rel, out);
}

bool resourceReadsCancelled() { return platform::stopSignalled(); }
