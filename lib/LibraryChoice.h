// Which storefront library the binding loads. In the run folder, the one in its library folder. In
// an install the library's updates go to the player's own library folder, never into the install,
// and the binding loads the newer of the two signed libraries: the player's when it and the service
// pack beside it verify and that pack's version is newer than the installed one's. The player's
// library is read once into a sealed file in memory, checked there and loaded from there, so what
// is loaded is what was checked; its check runs on a worker while the game goes on.
#pragma once

#include <cstdint>
#include <string>

#include "lib/UpdateInstall.h"
#include "platform/files/BlockRead.h"

namespace ombinding {

struct BindingState;

// Sets the state's folders for a library folder beside the executable (`executableFolder` ends in
// '/'), by the program's layout: where updates are staged and installed, the installed library's
// folder and the update key's.
void chooseLibraryFolders(BindingState& s, const std::string& executableFolder);

// What the choice is made from, taken on the main thread and handed to the thread that makes it.
struct LibraryChoiceInputs {
    std::string installedFolder;  // each ends in '/'
    std::string playersFolder;    // the installed folder again in the run folder
    std::string keyFolder;        // the update key's, when none is given
    bool keyGiven = false;
    uint8_t key[kUpdateKeyBytes] = {};
};
LibraryChoiceInputs libraryChoiceInputs(const BindingState& s);

// The library chosen, ready to load: `file` names where it came from (the library's own name for
// itself); `image`, when valid, holds exactly the bytes whose signature was checked, and is what
// must be loaded. The installed library (never checked: it is the program's own) has no image and
// loads by its name.
struct ChosenLibrary {
    std::string file;
    platform::SealedBytes image;
};

// The choice made on the calling thread; a stop (`stop`, the stop signals, the test hook) between
// the blocks of a read passes the player's library over. A player's library (with its pack and
// their signatures) that failed its check is remembered beside it, and passed over without a read
// at later starts until one of those files, or the key, changes.
ChosenLibrary chooseLibrary(const LibraryChoiceInputs& in, const platform::StopCheck& stop = {});

// The same choice on a worker of its own; the frames poll for it. One at a time: a new one drops
// the one before.
void startLibraryChoice(LibraryChoiceInputs in);
bool libraryChoiceOver();
// The choice made (over: libraryChoiceOver()); the worker is done with it.
ChosenLibrary takeLibraryChoice();
// Stops the choice without waiting for its worker, which ends on its own.
void dropLibraryChoice();
// Waits for every choice's worker to end (tests; the game never waits for one).
void waitForLibraryChoices();

// The record of the player's library whose check failed, beside it.
inline constexpr const char* kFailedCheckRecord = "Ombrisk.dll.failed-check";

// The "Version Number" of the version record `entryName` in a stored-zip pack; 0 when the pack or
// the entry is missing, damaged, compressed, or holds no such number.
int32_t packVersion(const std::string& packPath, const char* entryName);

// Asked between the blocks of the check of a library in the player's folder, besides the stop
// signals: true stops the check (tests cut the file there). Empty puts it back.
void setLibraryCheckHookForTesting(platform::StopCheck hook);

}  // namespace ombinding
