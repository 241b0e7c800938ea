// The start-up check for the game's data (a data folder or a pack the lookup serves), and the one
// error box that names a data pack missing or damaged.
#include "engine/files/GameData.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "engine/files/ResFile.h"
#include "platform/MessageBox.h"

namespace {

// The program itself may carry the data folder's name in another case ("Pelmo" beside "pelmo/"),
// so only a folder counts. The lookup reads the plain data folder and the numbered ones
// "<shortName>0/" to "<shortName>31/" alike.
bool hasDataFolder(const char* shortName) {
    DIR* dir = opendir(".");
    if (!dir) return false;
    const std::string base = shortName;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strncasecmp(name, base.c_str(), base.size()) != 0) continue;
        const std::string number = name + base.size();
        const bool numbered = !number.empty() && number.size() <= 2 && number.find_first_not_of("0123456789") == std::string::npos &&
                              (number.size() == 1 || number[0] != '0') && std::stoi(number) < PackSet::kMaxFolders;
        struct stat st {};
        if ((number.empty() || numbered) && stat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

void showPackProblem(const std::string& pack, const std::string& why) {
    const std::string text = "The game's data pack \"" + pack + "\" " + why + ". The game cannot run; please install it again.";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

}  // namespace

bool checkGameData(const char* shortName) {
    // A loose data folder (a developer's layout) holds the game without any pack.
    if (hasDataFolder(shortName)) return true;
    // Any pack that mounts serves the lookup; when none does, the first one is named, or the
    // first one that is there but damaged, which says more than "missing".
    std::string named = std::string(shortName) + "0.apk";
    std::string namedWhy;
    for (int n = 0; n < PackSet::kMaxPacks; ++n) {
        const std::string pack = std::string(shortName) + std::to_string(n) + ".apk";
        std::string why;
        if (PackSet::check(pack, why)) return true;
        if (n == 0 || (namedWhy == "is missing" && why != "is missing")) {
            named = pack;
            namedWhy = why;
        }
    }
    showPackProblem(named, namedWhy);
    return false;
}

void reportDamagedDataPack(const char* packFile, const char* why) {
    showPackProblem(packFile ? packFile : "", std::string("is damaged: ") + (why ? why : ""));
}
