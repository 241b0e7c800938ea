// The library's folders by the program's layout. In the run folder everything is the library's own
// folder, as relative paths name it. In an install the library works in its read-only data folder
// and writes only into the player's folders: the settings file and value store under the config
// folder, downloads and updates under the data folder, compiled pictures under the cache folder.
// Those folders are the game's player folders (named by the game) with the library's own below
// them; the shared folder is the library's alone, one per player for every game that loads it.
#pragma once

#include <string>

#include "platform/files/Folder.h"

// True when the program runs from an install.
bool LibraryIsInstalled();

// The folder the exports work in: the library module's folder in the run folder, the install's
// library data folder ("<datadir>/pelmo/Ombrisk/") in an install. Ends in '/'.
std::string LibraryDataFolder(const std::string& moduleFolder);

// The player's folders of the library, ending in '/', made when missing; empty (with a line on
// standard error, once per folder) when one cannot be made. Only meaningful in an install.
const std::string& PlayerLibraryFolder();  // data: Update/, Backup/, installed updates
const std::string& PlayerConfigFolder();   // config: Config.INI, the value store
const std::string& PlayerCacheFolder();    // cache: "Cache/" and what lies below it

// The config and cache folders as handles, reached beneath the game's player folder each time they
// are asked for, so a link standing at the library's folder is never followed (a line says so);
// invalid outside an install and when the folder cannot be reached.
platform::Folder OpenPlayerConfigFolder();
platform::Folder OpenPlayerCacheFolder();

// The mode of the folders the library makes: the run folder's are shared by every account that
// opens the catalogue (0755, the umask applied); the player's own are private (0700).
mode_t OwnFolderMode();
// The folder holding `name`'s last component beneath `root`, the missing folders on the way made
// with OwnFolderMode(); `name` keeps only the last component. Invalid (a line on standard error
// when something stands at a folder's name) when it cannot be reached.
platform::Folder MadeHolding(const platform::Folder& root, std::string& name);

// The player's program-files folder in an install: the data base folder itself ("~/.local/share/"),
// so the shared folder below it ("Ombrisk") is named by the library and shared by every game of
// every studio that loads it. Ends in '/'; empty when no home folder is known.
std::string PlayerProgramFilesFolder();

// The disk path of a data-root-relative path: compiled copies under "Cache/" go to the player's
// cache in an install (read from there when present, else from the shipped ones); every other
// path is joined to the data root as before. `forWrite` asks for the place a write goes.
std::string DataDiskPath(const char* root, const char* path, bool forWrite);

// True for a data-root-relative path beneath "Cache/" (the compiled pictures).
bool IsCachePath(const char* path);
// The folder a cache path's file is reached beneath, with the path beneath it in `name`: the data
// root in the run folder; in an install the player's cache folder for a write, and for a read
// when a regular file stands there (else the shipped data root). Nothing beneath is followed
// through a link, so a cache file is read and written as the file model reaches every name.
platform::Folder CacheFileFolder(const char* root, const char* path, bool forWrite, std::string& name);

// A path the library writes relative to its folder ("Update/...", "Backup/...", the writability
// test), moved to the player's library folder in an install; as given otherwise.
std::string OwnWritePath(const std::string& path);
