// The start-up check for the game's data folder or first pack, said in one error box when missing.
#include "engine/files/GameData.h"

#include <sys/stat.h>

#include <string>

#include "engine/files/ResFile.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"

bool checkGameData(const char* shortName) {
    struct stat st {};
    // A loose data folder (a developer's layout) holds the game without any pack.
    if (stat(platform::resolvePath(shortName).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    const std::string pack = std::string(shortName) + "0.apk";
    std::string why;
    if (PackSet::check(pack, why)) return true;
    const std::string text = "The game's data pack \"" + pack + "\" " + why + ". The game cannot run; please install it again.";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return false;
}
