// Binding a system library's functions by name at run time: a table of function pointers filled
// from one dlopen, so the program maps the library, and all it pulls in, only when it needs it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Where the loader looks for a library named without a slash, in its order: the folders of the
// program's run paths and of LD_LIBRARY_PATH, the file its cache (/etc/ld.so.cache) names, then its
// default folders. In each folder a subfolder "glibc-hwcaps/<level>/" comes first for every
// processor level this processor runs, best first, as the loader takes them.
struct LibrarySearch {
    std::vector<std::string> first;    // run paths (RPATH), LD_LIBRARY_PATH, RUNPATH
    std::string cached;                // the cache's file for the library; empty when it names none
    std::vector<std::string> fallback; // the default folders
    std::vector<std::string> levels;   // e.g. "x86-64-v3", "x86-64-v2"
};

// This process's search for `library`, as its loader would make it.
LibrarySearch loaderSearch(const char* library);

// The first file along `search` that the loader would take for `library`, opened for reading: a
// regular file (a named pipe, a folder or a device at the name is passed over, never opened, so
// nothing can hold the caller) that is not built for another class or processor (the loader
// passes over those too). A name with a slash is that file alone. The descriptor (close-on-exec)
// with the file's path in `path`, or -1.
int openLibraryFile(const char* library, const LibrarySearch& search, std::string& path);

// The file the loader would map for `library` (see openLibraryFile); empty when none.
std::string locateSystemLibrary(const char* library);

// Opens an installed library by its soname, lazily and privately; null with the reason in `why`:
// the loader's, or the file's when it is no whole shared object (cut short, damaged). The file is
// checked and then mapped through the one descriptor, so a file put in its place meanwhile is
// never mapped unchecked. A library the process has already mapped is answered as it is. A
// library once bound stays loaded: these are not made to be unloaded.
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

// One table of `Table` for the whole process, bound by the first caller through
// `bind(table, why)`; null after a failure, with its reason in `why` at every call.
template <typename Table, typename Bind>
const Table* bindOnce(std::string* why, Bind bind) {
    static std::once_flag once;
    static Table table{};
    static bool bound = false;
    static std::string reason;
    std::call_once(once, [&bind] { bound = bind(table, &reason); });
    if (!bound && why) *why = reason;
    return bound ? &table : nullptr;
}

}  // namespace platform
