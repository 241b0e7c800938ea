// Binding a system library's functions by name at run time: a table of function pointers filled
// from one dlopen, so the program maps the library, and all it pulls in, only when it needs it.
#pragma once

#include <string>

namespace platform {

// The file the loader would map for `library`: the name itself when it holds a slash, otherwise
// the first match along the loader's search folders (LD_LIBRARY_PATH, the program's run paths,
// the system folders); empty when none holds it.
std::string locateSystemLibrary(const char* library);

// Opens an installed library by its soname, lazily and privately; null with the reason in `why`:
// the loader's, or the file's when it is no whole shared object (cut short, damaged). A library
// once bound stays loaded: these are not made to be unloaded.
void* openSystemLibrary(const char* library, std::string* why);
void closeSystemLibrary(void* library);
void* systemLibrarySymbol(void* library, const char* name);

// Fills `slot` with the function `name`, or answers false with the reason in `why`.
template <typename Fn>
bool bindSymbol(void* library, const char* name, Fn& slot, std::string* why) {
    slot = reinterpret_cast<Fn>(systemLibrarySymbol(library, name));
    if (slot) return true;
    if (why) *why = std::string("no function ") + name;
    return false;
}

// Opens `library` and fills a fresh table through `fill(handle, table)`; only a table filled
// whole replaces `api`, and a library that falls short is closed again.
template <typename Table, typename Fill>
bool bindSystemLibrary(const char* library, Table& api, std::string* why, Fill fill) {
    void* handle = openSystemLibrary(library, why);
    if (!handle) return false;
    Table bound{};
    if (!fill(handle, bound)) {
        closeSystemLibrary(handle);
        return false;
    }
    api = bound;
    return true;
}

}  // namespace platform
