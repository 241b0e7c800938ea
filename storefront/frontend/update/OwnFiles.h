// The library's own files (the library, its service, game and channel packs, and their signatures)
// and the folders it stages updates in, as the update steps name them relative to the library's
// folder. In the run folder they are all there. In an install the shipped files stay in the
// read-only install and everything written goes to the player's library folder, where an installed
// update's copy of a file is used in place of the shipped one once it verifies and is newer.
#pragma once

#include <string>

// Where a path the update steps name reads from or writes to: "Update/...", "Backup/...",
// "Rollback/...", "Kelvane/..." and the writability test in the player's library folder; an own
// file as above; anything else (the update key, another game's absolute paths) as given.
std::string OwnPlace(const std::string& path);

// A path relative to the library folder made whole on the staging worker, which has no current
// folder of its own (the main thread's may be the game's); as given on any other thread.
std::string FromLibraryFolder(const std::string& path);

// The player's copy of an own file ("Kelvane.dat") when it is the one in force, else empty.
std::string PlayersCopyInForce(const std::string& name);

// The same place as a folder and a name beneath it, for the file model: "Update/...", "Backup/...",
// "Rollback/..." and "Kelvane/..." beneath the folder the library writes to (its own in the run
// folder, the player's library folder in an install), so both layouts reach them by one handle and
// a link at any of them is never followed; anything else beneath the folder its path names. False
// for those folders in an install whose player folder could not be made (its data folder full or
// not writable): they have no place then, and the install itself is never written.
bool OwnFolderAndName(const std::string& path, std::string& folder, std::string& name);
