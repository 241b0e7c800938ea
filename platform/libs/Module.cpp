// dlopen-based module loading. RTLD_LOCAL keeps each library's symbols to itself.
#include "platform/libs/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "platform/libs/ElfCheck.h"
#include "platform/Path.h"

namespace {

std::string g_lastError;

// dlopen with the loader's reason kept for moduleLoadError.
HMODULE openNamed(const std::string& name) {
    void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        g_lastError = e ? e : "dlopen failed";
    } else {
        g_lastError.clear();
    }
    return h;
}

}  // namespace

HMODULE LoadLibraryA(const char* path) {
    if (!path || !*path) {
        g_lastError = "no library path";
        return nullptr;
    }
    std::string resolved = platform::resolvePath(path);
    // A bare name would make dlopen search the system folders; only open what was asked for.
    if (resolved.find('/') == std::string::npos) resolved = "./" + resolved;
    // dlopen maps a damaged file as it is and faults inside the loader; look at it first.
    std::string why;
    if (!platform::isLoadableLibraryFile(resolved, &why)) {
        g_lastError = resolved + ": " + why;
        return nullptr;
    }
    return openNamed(resolved);
}

HMODULE LoadLibraryFromDescriptor(int fd) {
    std::string why;
    if (fd < 0 || !platform::isLoadableLibraryDescriptor(fd, &why)) {
        g_lastError = "library in memory: " + (fd < 0 ? std::string("no descriptor") : why);
        return nullptr;
    }
    return openNamed(platform::unheldDescriptorName(fd));
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

bool FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }

namespace platform {

const char* moduleLoadError() { return g_lastError.c_str(); }

std::string unheldDescriptorName(int fd) {
    // Asked of the loader's list by name alone: a dlopen that only asks (RTLD_NOLOAD) also
    // compares the file a name opens, and would answer yes for every name of a library the process
    // has mapped already under another. Only names are compared during the walk, which holds the
    // loader's list locked.
    const auto held = [](const std::string& name) {
        std::pair<const char*, bool> ask{name.c_str(), false};
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) -> int {
                auto* a = static_cast<std::pair<const char*, bool>*>(data);
                if (!info->dlpi_name || std::strcmp(info->dlpi_name, a->first) != 0) return 0;
                a->second = true;
                return 1;
            },
            &ask);
        return ask.second;
    };
    const std::string number = std::to_string(fd);
    std::string name = "/proc/self/fd/" + number;
    for (std::string steps; held(name);) {
        steps += "./";
        name = "/proc/self/fd/" + steps + number;
    }
    return name;
}

}  // namespace platform
