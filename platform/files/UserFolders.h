// Where the game runs from and where a player's own files go, for both deliverables: the layout the
// program stands in (the build's run folder, or an install told by the marker the install wrote)
// and the player's folders by the XDG Base Directory rules.
#pragma once

#include <string>

#include "platform/files/Folder.h"

namespace platform {

enum class Layout {
    RunFolder,  // everything beside the program, written where it stands
    Installed,  // read-only program, data and library folders; the player's files in the player's folders
};

// The folders of the running program; each ends in '/'. In the run folder all three are the
// program's own folder.
struct InstallPlaces {
    Layout layout = Layout::RunFolder;
    std::string program;  // the program's real folder
    std::string data;     // the game's data (its packs) and the library's data ("Ombrisk/" below it)
    std::string library;  // the storefront library's installed folder ("Ombrisk/" below it)
};

// The running program's real file, found once: /proc/self/exe, else (no /proc mounted) the name
// exec was given (AT_EXECFN); empty when neither leads to it.
std::string programFile();
// Its folder, ending in '/'; "./" when the program file is not known.
std::string programFolder();

// Worked out once from the program's real path (programFile()): an install is told by the marker
// file it wrote into its data folder, at the place the build's install rules put it relative to the
// program; anything else is a run folder. The same answer in the game and in the library.
const InstallPlaces& installPlaces();
// Makes the data folder the working folder (the program's own folder in the run folder); false
// when it cannot.
bool enterDataFolder();
// Tests stand in a layout of their own; null goes back to the program's.
void setInstallPlacesForTesting(const InstallPlaces* places);

// The marker's name in the data folder and the one line it holds.
inline constexpr const char* kInstallMarkerName = "pelmo-layout";
inline constexpr const char* kInstallMarkerText = "installed";

// Reads the layout of a program whose real folder is `programFolder` (ending in '/'), given where
// the install rules put the data and library folders relative to it.
InstallPlaces readInstallPlaces(const std::string& programFolder, const std::string& dataFromProgram,
                                const std::string& libraryFromProgram);

enum class UserKind {
    Config,  // XDG_CONFIG_HOME, ~/.config: settings
    Data,    // XDG_DATA_HOME, ~/.local/share: progress, scripts, downloads, updates
    State,   // XDG_STATE_HOME, ~/.local/state
    Cache,   // XDG_CACHE_HOME, ~/.cache: what can be made again
};

// The name of the running program's own player folders, handed by the program as it hands its
// window class. A program loaded into the same process (the storefront library carries a copy of
// this layer) reads the same name: it is handed on through the process environment. Without one
// handed, the program file's name in lower case, so that two programs never share folders by
// default.
void setFolderName(const std::string& name);
std::string folderName();
// The environment variable the name is handed on in.
inline constexpr const char* kFolderNameVariable = "PELMO_FOLDER_NAME";

// The base folder of that kind, ending in '/': the variable counts only when it holds an absolute
// path; otherwise the default below HOME (or the account's home folder when HOME is unset). Empty
// when no home folder is known at all.
std::string userBaseFolder(UserKind kind);
// The program's folder of that kind, "<base>/<folderName()>/", ending in '/'; empty when no home
// folder is known at all.
std::string userFolder(UserKind kind);

// userFolder(kind) + sub, made when missing (mode 0700, as the rules ask, for every folder this
// makes), with a trailing '/'. `sub` is the program's own and is reached beneath the program's
// folder: a link, file or anything else standing at one of its names is never followed nor taken
// for the folder, and a line on standard error says what stands there. False with the reason in
// `why` when it cannot be made or written, or when something else stands where a folder belongs.
bool makeUserFolder(UserKind kind, const std::string& sub, std::string& folder, std::string& why);
// The same folder as a handle, for the writers beneath it; invalid with the reason in `why`.
Folder openUserFolder(UserKind kind, const std::string& sub, std::string& why);
// userBaseFolder(kind) + sub, made the same way: for a folder named by its owner alone (a library's
// folder shared by every program that loads it).
bool makeBaseFolder(UserKind kind, const std::string& sub, std::string& folder, std::string& why);

// The folder at `path` (absolute) as a handle. Beneath a player base folder (data, config, state or
// cache) the base is the system's, taken with its links, and every folder below it is ours: reached
// without following a link, made when missing with `make` (mode 0700), and a link or anything else
// standing at one of its names is said on a line and nothing beneath it is reached (errno ELOOP or
// ENOTDIR). A shared folder of the library's there (".../Ombrisk/Kelvane") is so never written
// through a link planted in its place. Any other path is opened as the system gives it.
Folder openOwnFolder(const std::string& path, bool make);

}  // namespace platform
