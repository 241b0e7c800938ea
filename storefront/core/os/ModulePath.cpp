// The program file name comes from the platform's one lookup; '\' separators are accepted through the
// platform's path resolver.
#include "storefront/core/os/ModulePath.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/Path.h"
#include "platform/files/UserFolders.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/text/CRefString.h"

namespace {

CRefString& SavedModulePath() {
    static CRefString path;
    return path;
}

bool ProgramFileName(std::string* out) {
    *out = platform::programFile();
    return !out->empty();
}

}  // namespace

void SetModulePath(const char* path) { SavedModulePath().Set(path); }

bool GetModulePath(char* buffer, uint32_t size) {
    if (!buffer || size == 0) return false;
    std::string path;
    if (SavedModulePath().HasText())
        path = SavedModulePath().c_str();
    else if (!ProgramFileName(&path))
        return false;
    const size_t n = path.size() < size - 1 ? path.size() : size - 1;
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return true;
}

bool SetCurrentDirectoryToModuleFolder() {
    std::string path;
    if (SavedModulePath().HasText()) {
        path = SavedModulePath().c_str();
        if (path.size() > 259) path.resize(259);
    } else if (!ProgramFileName(&path)) {
        path.clear();
    }
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) cut = path.rfind('/');
    if (cut != std::string::npos) path.resize(cut + 1);
    if (path.empty()) return false;
    // An install keeps the library's data apart from the module (which may also be a player's
    // update): its data folder is where the library reads, whichever module runs.
    return chdir(platform::resolvePath(LibraryDataFolder(path)).c_str()) == 0;
}
