// Which storefront library the binding loads. In the run folder, the one in its library folder. In
// an install the library's updates go to the player's own library folder, never into the install,
// and the binding loads the newer of the two signed libraries: the player's when it and the service
// pack beside it verify and that pack's version is newer than the installed one's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/BlockRead.h"

namespace ombinding {

struct BindingState;

// Sets the state's folders for a library folder beside the executable (`executableFolder` ends in
// '/'), by the program's layout: where updates are staged and installed, the installed library's
// folder and the update key's.
void chooseLibraryFolders(BindingState& s, const std::string& executableFolder);

// The library file to load now.
std::string chooseLibraryFile(const BindingState& s);

// Notes the player's library as an install leaves it (`switchedIn`: the installed files' paths),
// so that binding it next skips the check of bytes the install verified moments before.
void vouchForInstalledLibrary(BindingState& s, const std::vector<std::string>& switchedIn);

// The "Version Number" of the version record `entryName` in a stored-zip pack; 0 when the pack or
// the entry is missing, damaged, compressed, or holds no such number.
int32_t packVersion(const std::string& packPath, const char* entryName);

// Asked between the blocks of the check of a library in the player's folder, besides the stop
// signals: true stops the check (tests cut the file there). Empty puts it back.
void setLibraryCheckHookForTesting(platform::StopCheck hook);

}  // namespace ombinding
