// Starting programs and the web browser. Nothing is ever handed to a shell: a program gets its
// arguments as a vector, and only plain http and https addresses reach the browser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What would be started: the argument vector (program first), the working folder (empty for the
// current one) and whether the program is looked up on PATH.
struct SpawnRequest {
    std::vector<std::string> argv;
    std::string workingFolder;
    bool searchPath = false;
};
// Replaces the real start (tests). The hook answers whether the program started and may give a
// process id. An empty hook restores the real start.
using SpawnHook = std::function<bool(const SpawnRequest& request, int32_t* processId)>;
void SetSpawnHook(SpawnHook hook);

// Starts the program with the argument (when given) as its one argument, in the working folder
// (when given). The hide flag has no meaning for programs without windows here. The new process's
// id goes to processOut when given. True when it started.
bool RunProcess(const char* program, const char* argument, int hide, int32_t* processOut,
                const char* workingFolder);
// True while the process has not ended; false once it has or when it cannot be asked.
bool IsProcessRunning(int32_t processId);

// True for an address the browser may be given: "http://" or "https://" (any case) followed by at
// least one character, and only printable ASCII without blanks, quotes, '<', '>', '\' or '`'.
bool IsSafeBrowserUrl(const char* address);
// Opens the address with xdg-open; refuses (false) any address IsSafeBrowserUrl rejects.
bool OpenUrlInBrowser(const char* address);
