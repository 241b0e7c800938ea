// posix_spawn with an argument vector; children of the browser are reaped at the next call so
// they do not linger as zombies.
#include "storefront/core/os/ProcessLaunch.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/OwnEnvironment.h"
#include "platform/Path.h"
#include "platform/files/UserFolders.h"
#include "storefront/core/os/OsMessageBox.h"

extern char** environ;

namespace {

SpawnHook& Hook() {
    static SpawnHook hook;
    return hook;
}

std::vector<pid_t>& BrowserChildren() {
    static std::vector<pid_t> children;
    return children;
}

// The environment a started program gets: this process's own, without the variables the program
// sets for itself and the library it loads (the name of its player folders, SDL's window class),
// which describe this process: another program that reads them would take the game's folders for
// its own, or the desktop would file the browser's windows under the game. The folder name is
// never handed on, whoever set it; a window class the player set before the game started is.
std::vector<char*> ChildEnvironment() {
    static const char* const kNeverHandedOn[] = {platform::kFolderNameVariable};
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e) {
        bool own = platform::isOwnVariable(*e);
        for (const char* name : kNeverHandedOn) {
            const size_t n = std::strlen(name);
            own = own || (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=');
        }
        if (!own) env.push_back(*e);
    }
    env.push_back(nullptr);
    return env;
}

// False when the program could not be started; the reason (an errno value) goes to `error`.
bool Spawn(const SpawnRequest& request, int32_t* processId, int* error = nullptr) {
    if (error) *error = 0;
    if (auto& hook = Hook()) return hook(request, processId);
    if (request.argv.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
    std::vector<char*> env = ChildEnvironment();
    pid_t pid = 0;
    const int rc = request.searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data())
                                      : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = rc;
        return false;
    }
    if (processId) *processId = static_cast<int32_t>(pid);
    return true;
}

// The address as it may be shown: bytes outside printable ASCII become '?'.
std::string Printable(const char* address) {
    if (!address) return "(none)";
    std::string shown(address);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return shown;
}

void ReapBrowserChildren() {
    auto& children = BrowserChildren();
    for (size_t i = 0; i < children.size();) {
        int status = 0;
        if (waitpid(children[i], &status, WNOHANG) != 0) {
            children[i] = children.back();
            children.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace

void SetSpawnHook(SpawnHook hook) { Hook() = std::move(hook); }

bool RunProcess(const char* program, const char* argument, int hide, int32_t* processOut,
                const char* workingFolder) {
    if (!program || !*program) return false;
    SpawnRequest request;
    const bool bare = std::strpbrk(program, "\\/") == nullptr;
    request.argv.push_back(bare ? std::string(program) : platform::resolvePath(program));
    request.searchPath = bare;
    if (argument) request.argv.emplace_back(argument);
    if (workingFolder && *workingFolder) request.workingFolder = platform::resolvePath(workingFolder);
    int32_t pid = 0;
    if (!Spawn(request, &pid)) return false;
    if (processOut) *processOut = pid;
    return true;
}

bool IsProcessRunning(int32_t processId) {
    if (processId <= 0) return false;
    int status = 0;
    return waitpid(static_cast<pid_t>(processId), &status, WNOHANG) == 0;
}

bool IsSafeBrowserUrl(const char* address) {
    if (!address) return false;
    size_t rest = 0;
    if (strncasecmp(address, "http://", 7) == 0)
        rest = 7;
    else if (strncasecmp(address, "https://", 8) == 0)
        rest = 8;
    else
        return false;
    if (!address[rest]) return false;
    for (const char* p = address; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::strchr("\"'<>\\`", c)) return false;
    }
    return true;
}

bool OpenUrlInBrowser(const char* address) {
    ActivateDesktop();
    if (!IsSafeBrowserUrl(address)) {
        std::fprintf(stderr, "browser: the page %s was not opened: only plain http and https addresses are\n",
                     Printable(address).c_str());
        return false;
    }
    ReapBrowserChildren();
    SpawnRequest request;
    request.argv = {"xdg-open", address};
    request.searchPath = true;
    int32_t pid = 0;
    int error = 0;
    if (!Spawn(request, &pid, &error)) {
        // The player clicked and saw nothing happen; this at least says why.
        std::fprintf(stderr, "browser: the page %s could not be opened (xdg-open: %s)\n", address,
                     error ? std::strerror(error) : "did not start");
        return false;
    }
    if (pid > 0 && !Hook()) BrowserChildren().push_back(static_cast<pid_t>(pid));
    return true;
}
