// The start-up check for the game's data folder or first pack, said in one error box when missing.
#include "engine/files/GameData.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "engine/files/ResFile.h"
#include "platform/MessageBox.h"

namespace {

// The program itself may carry the data folder's name in another case ("Pelmo" beside "pelmo/").
bool hasDataFolder(const char* shortName) {
    DIR* dir = opendir(".");
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        if (strcasecmp(entry->d_name, shortName) == 0 && stat(entry->d_name, &st) == 0 && S_ISDIR(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

bool checkGameData(const char* shortName) {
    // A loose data folder (a developer's layout) holds the game without any pack.
    if (hasDataFolder(shortName)) return true;
    const std::string pack = std::string(shortName) + "0.apk";
    std::string why;
    if (PackSet::check(pack, why)) return true;
    const std::string text = "The game's data pack \"" + pack + "\" " + why + ". The game cannot run; please install it again.";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return false;
}
