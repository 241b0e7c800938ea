// Installed libraries opened with dlopen and their functions found with dlsym.
#include "platform/SystemLibrary.h"

#include <dlfcn.h>

namespace platform {

void* openSystemLibrary(const char* library, std::string* why) {
    // Lazy binding: of the library's own imports only those its used paths call get resolved.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (!handle && why) {
        const char* error = dlerror();
        *why = error ? error : std::string("cannot open ") + library;
    }
    return handle;
}

void closeSystemLibrary(void* library) {
    if (library) dlclose(library);
}

void* systemLibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

}  // namespace platform
