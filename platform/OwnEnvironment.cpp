// The program's own environment variables, noted as they are set.
#include "platform/OwnEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// What the program set: name and value. A variable counts as the program's own only while it
// still holds that value; whoever set it since (the player, a script in the same process) owns it.
struct OwnVariable {
    std::string name;
    std::string value;
};

std::mutex& ownLock() {
    static std::mutex lock;
    return lock;
}

std::vector<OwnVariable>& ownVariables() {
    static std::vector<OwnVariable> variables;
    return variables;
}

OwnVariable* noted(const char* name, size_t length) {
    for (OwnVariable& v : ownVariables())
        if (v.name.size() == length && std::strncmp(name, v.name.data(), length) == 0) return &v;
    return nullptr;
}

}  // namespace

bool setOwnVariable(const char* name, const char* value, bool keepGiven) {
    if (!name || !*name || std::strchr(name, '=') || !value) return false;
    std::lock_guard<std::mutex> hold(ownLock());
    OwnVariable* mine = noted(name, std::strlen(name));
    const char* now = std::getenv(name);
    if (keepGiven && now && !(mine && mine->value == now)) return true;
    if (::setenv(name, value, 1) != 0) return false;
    if (mine)
        mine->value = value;
    else
        ownVariables().push_back({name, value});
    return true;
}

bool isOwnVariable(const char* entry) {
    if (!entry) return false;
    const char* eq = std::strchr(entry, '=');
    if (!eq) return false;
    std::lock_guard<std::mutex> hold(ownLock());
    const OwnVariable* mine = noted(entry, static_cast<size_t>(eq - entry));
    return mine && mine->value == eq + 1;
}

}  // namespace platform
