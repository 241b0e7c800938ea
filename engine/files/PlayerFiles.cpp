// The player's files by the program's layout: the run folder keeps them beside the program, an
// install in the player's folders, so two players of one install keep apart files.
#include "engine/files/PlayerFiles.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/base/Reports.h"
#include "engine/files/GameData.h"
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

const std::string& userSettingsReadPath() {
    static const std::string path = [] {
        if (!userSettingsPath().empty() || !installed()) return userSettingsPath();
        const std::string folder = platform::userFolder(platform::UserKind::Config);
        return folder.empty() ? std::string() : folder + "user.cfg";
    }();
    return path;
}

bool scriptsInPlayerFolder() { return installed(); }

namespace {

// The loose-data folder's name as the run folder spells it: an existing folder of any case is
// found by the lookup; a new one is made in lower case, since the program itself carries the name.
std::string looseFolderName(const std::string& shortName) {
    std::string name = shortName;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

platform::Folder recordingFolder() {
    static bool said = false;
    std::string why;
    platform::Folder folder;
    if (!installed()) {
        folder = platform::Folder::open(std::string()).sub("video", true, 0755);
        if (!folder.valid()) why = std::string("video: ") + std::strerror(errno);
    } else {
        folder = platform::openUserFolder(platform::UserKind::Data, "video", why);
    }
    if (!folder.valid() && !said) {
        said = true;
        debugPrint("Recording: no folder for the frames (%.200s)", why.c_str());
    }
    return folder;
}

platform::Folder playerScriptsFolder(const std::string& shortName, std::string& why) {
    if (installed()) return platform::openUserFolder(platform::UserKind::Data, "scripts", why);
    // In the run folder the loose-data folder is beside the program; the scripts folder below it.
    platform::Folder folder = platform::Folder::open(std::string()).sub(looseFolderName(shortName) + "/scripts", true, 0755);
    if (!folder.valid()) why = looseFolderName(shortName) + "/scripts: " + std::strerror(errno);
    return folder;
}
