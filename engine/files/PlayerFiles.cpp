// The player's files by the program's layout: the run folder keeps them beside the program, an
// install in the player's folders, so two players of one install keep apart files.
#include "engine/files/PlayerFiles.h"

#include <sys/stat.h>

#include "engine/base/Reports.h"
#include "engine/files/GameData.h"
#include "engine/files/LooseFolder.h"
#include "platform/files/UserFolders.h"

namespace {

bool installed() { return platform::installPlaces().layout == platform::Layout::Installed; }

// The width the data boxes break their lines at: about what fits a box's line on a 640-pixel screen.
constexpr size_t kBoxLineWidth = 68;

}  // namespace

void sayPlayerFilesUnkept(const std::string& why) {
    // Not every desktop wraps a box's text, and a folder's name makes one line wider than the screen.
    const std::string text =
        wrapForBox("Pelmo cannot keep your settings, high scores or levels won: " + why, kBoxLineWidth);
    showError("%s", text.c_str());
}

const std::string& userSettingsPath() {
    static const std::string path = [] {
        if (!installed()) return std::string("user.cfg");
        std::string folder, why;
        if (platform::makeUserFolder(platform::UserKind::Config, "", folder, why)) return folder + "user.cfg";
        // Said once, where the player sees it; the game itself plays on.
        sayPlayerFilesUnkept(why);
        return std::string();
    }();
    return path;
}

bool scriptsInPlayerFolder() { return installed(); }

const std::string& recordingFolder() {
    static const std::string folder = [] {
        if (!installed()) {
            ::mkdir("video", 0755);  // an existing folder is fine
            return std::string("video");
        }
        std::string made, why;
        if (!platform::makeUserFolder(platform::UserKind::Data, "video", made, why)) {
            debugPrint("Recording: no folder for the frames (%.200s)", why.c_str());
            return std::string(".");
        }
        made.pop_back();
        return made;
    }();
    return folder;
}

bool playerScriptsFolder(const std::string& shortName, std::string& folder, std::string& why) {
    if (!installed()) return makeLooseFolder(shortName, "scripts", folder, why);
    if (!platform::makeUserFolder(platform::UserKind::Data, "scripts", folder, why)) return false;
    folder.pop_back();  // the loose folder is named without its final separator
    return true;
}
