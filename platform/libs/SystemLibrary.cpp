// Installed libraries found in the loader's own order, checked whole through an open descriptor and
// mapped through that same descriptor; their functions found with dlsym.
#include "platform/libs/SystemLibrary.h"

#include <cpuid.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/libs/ElfCheck.h"
#include "platform/libs/LoaderCache.h"
#include "platform/libs/Module.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

// The loader's own default folders on the x86-64 systems the game runs on (multiarch first, then
// the plain and the "64" layouts). Dl_serinfo lists them after the program's own folders without
// telling them apart; the cache is looked at between the two.
const char* const kDefaultFolders[] = {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64",
                                       "/lib", "/usr/lib"};

std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool isDefaultFolder(const std::string& folder) {
    for (const char* f : kDefaultFolders)
        if (folder == f) return true;
    return false;
}

// The loader's list of folders for a dlopen from the program, in its order.
std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    void* self = dlopen(nullptr, RTLD_LAZY);
    if (!self) return folders;
    Dl_serinfo size{};
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        // Dl_serinfo holds pointers: the buffer is kept aligned for them.
        std::vector<Dl_serinfo> storage(size.dls_size / sizeof(Dl_serinfo) + 1);
        auto* info = storage.data();
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt; ++i)
                if (const char* folder = info->dls_serpath[i].dls_name; folder && *folder)
                    folders.push_back(withoutTrailingSlash(folder));
    }
    dlclose(self);
    return folders;
}

// The processor levels the loader looks for in "glibc-hwcaps" subfolders, best first: each level
// asks all of the one below it.
std::vector<std::string> processorLevels() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool leaf1 = __get_cpuid(1, &a, &b, &c, &d);
    const unsigned basic = leaf1 ? c : 0;
    const unsigned extended = __get_cpuid(0x80000001u, &a, &b, &c, &d) ? c : 0;
    // CMPXCHG16B (leaf 1 bit 13), LAHF in 64-bit mode (extended bit 0), the rest by name.
    const bool v2 = (basic & (1u << 13)) && (extended & 1u) && __builtin_cpu_supports("popcnt") &&
                    __builtin_cpu_supports("sse3") && __builtin_cpu_supports("ssse3") &&
                    __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2");
    // MOVBE (leaf 1 bit 22), F16C (bit 29), LZCNT (extended bit 5).
    const bool v3 = v2 && (basic & (1u << 22)) && (basic & (1u << 29)) && (extended & (1u << 5)) &&
                    __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                    __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
    const bool v4 = v3 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl");
    std::vector<std::string> levels;
    if (v4) levels.emplace_back("x86-64-v4");
    if (v3) levels.emplace_back("x86-64-v3");
    if (v2) levels.emplace_back("x86-64-v2");
    return levels;
}

// The loader passes over a library built for another class or processor and searches on; such a
// file is not the one it would map. Anything else (a damaged file too) is taken as found.
bool isForAnotherMachine(int fd) {
    unsigned char header[EI_NIDENT + 4] = {};
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) || header[EI_MAG0] != ELFMAG0 ||
        header[EI_MAG1] != ELFMAG1 || header[EI_MAG2] != ELFMAG2 || header[EI_MAG3] != ELFMAG3)
        return false;
    const unsigned machine = header[EI_NIDENT + 2] | (header[EI_NIDENT + 3] << 8);  // e_machine, little-endian
    return header[EI_CLASS] != ELFCLASS64 || machine != EM_X86_64;
}

// The file at `path` as the loader would take it, opened; -1 when it would search on.
int openCandidate(const std::string& path) {
    // Only a regular file is ever opened (the name is looked at before an open that cannot wait).
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) return -1;
    if (isForAnotherMachine(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int openInFolders(const char* library, const std::vector<std::string>& folders, const std::vector<std::string>& levels,
                  std::string& path) {
    for (const std::string& folder : folders) {
        const std::string base = folder == "/" ? std::string() : folder;
        for (const std::string& level : levels) {
            const std::string candidate = base + "/glibc-hwcaps/" + level + "/" + library;
            const int fd = openCandidate(candidate);
            if (fd >= 0) {
                path = candidate;
                return fd;
            }
        }
        const std::string candidate = base + "/" + library;
        const int fd = openCandidate(candidate);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
    }
    return -1;
}

// The libraries opened here, each with the descriptor through which it was mapped. Each
// descriptor stays open while its library is: the loader knows the library by the descriptor's
// name, and a name reused by a later descriptor would be taken for the library already open.
struct Held {
    void* handle;
    int fd;
    std::string library;
    std::string mapped;  // the name the loader knows it by
};
std::mutex g_heldMutex;
std::vector<Held> g_held;

// A handle of `library` when the process has it mapped already, else null. Asked of the loader by
// the exact name it knows the library by: a dlopen by the bare name, even one that only asks
// whether it is loaded, would search the folders and open what stands there (a named pipe would
// hold it for ever).
void* alreadyMapped(const char* library) {
    for (const Held& h : g_held)
        if (h.library == library) return dlopen(h.mapped.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    std::pair<const char*, std::string> found{library, std::string()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* f = static_cast<std::pair<const char*, std::string>*>(data);
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            const char* slash = std::strrchr(name, '/');
            if (std::strcmp(slash ? slash + 1 : name, f->first) != 0) return 0;
            f->second = name;
            return 1;
        },
        &found);
    return found.second.empty() ? nullptr : dlopen(found.second.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
}

}  // namespace

LibrarySearch loaderSearch(const char* library) {
    LibrarySearch search;
    search.levels = processorLevels();
    std::vector<std::string> folders = searchFolders();
    // The default folders end the list, each once; a folder of LD_LIBRARY_PATH that is also a
    // default folder stays among the first when it comes again.
    size_t split = folders.size();
    while (split > 0 && isDefaultFolder(folders[split - 1])) {
        bool again = false;
        for (size_t i = split; i < folders.size() && !again; ++i) again = folders[i] == folders[split - 1];
        if (again) break;
        --split;
    }
    search.first.assign(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(split));
    search.fallback.assign(folders.begin() + static_cast<std::ptrdiff_t>(split), folders.end());
    if (library && *library && !std::strchr(library, '/'))
        search.cached = lookupLoaderCache(readLoaderCache("/etc/ld.so.cache"), library, search.levels);
    return search;
}

int openLibraryFile(const char* library, const LibrarySearch& search, std::string& path) {
    path.clear();
    if (!library || !*library) return -1;
    if (std::strchr(library, '/')) {
        const int fd = openCandidate(library);
        if (fd >= 0) path = library;
        return fd;
    }
    int fd = openInFolders(library, search.first, search.levels, path);
    if (fd < 0 && !search.cached.empty() && (fd = openCandidate(search.cached)) >= 0) path = search.cached;
    if (fd < 0) fd = openInFolders(library, search.fallback, search.levels, path);
    return fd;
}

std::string locateSystemLibrary(const char* library) {
    // A name with a slash is the file the loader takes, whatever stands there.
    if (library && std::strchr(library, '/')) return library;
    std::string path;
    const int fd = openLibraryFile(library, loaderSearch(library), path);
    if (fd >= 0) ::close(fd);
    return path;
}

void* openSystemLibrary(const char* library, std::string* why) {
    if (!library || !*library) {
        if (why) *why = "no library named";
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_heldMutex);
    // Already in the process (the program or one of its libraries needs it): nothing new is mapped.
    if (!std::strchr(library, '/'))
        if (void* loaded = alreadyMapped(library)) return loaded;
    std::string path;
    const int fd = openLibraryFile(library, loaderSearch(library), path);
    if (fd < 0) {
        if (why) *why = std::string(library) + ": not found (no regular file of this machine's in the loader's folders or cache)";
        return nullptr;
    }
    // A file cut short would be mapped whole by the loader and end the process at the first
    // touch of a missing page: it is refused as a missing one would be. The loader opens the
    // descriptor's own file, never the name again, so what it maps is what was checked.
    std::string problem;
    if (!isLoadableLibraryDescriptor(fd, &problem)) {
        if (why) *why = path + ": " + problem;
        ::close(fd);
        return nullptr;
    }
    // Never a name the loader holds for another library (one loaded through a descriptor of this
    // number closed since), which it would answer in this one's place.
    const std::string mapped = platform::unheldDescriptorName(fd);
    // Lazy binding: of the library's own imports only those its used paths call get resolved.
    void* handle = dlopen(mapped.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        if (why) {
            const char* error = dlerror();
            *why = path + ": " + (error ? error : "cannot be loaded");
        }
        ::close(fd);
        return nullptr;
    }
    g_held.push_back(Held{handle, fd, library, mapped});
    return handle;
}

void closeSystemLibrary(void* library) {
    if (!library) return;
    std::lock_guard<std::mutex> lock(g_heldMutex);
    dlclose(library);
    for (auto it = g_held.begin(); it != g_held.end(); ++it)
        if (it->handle == library) {
            // A library that stays mapped after its close (opened more than once, or marked never
            // to unload) keeps its descriptor, and so its name.
            if (void* still = dlopen(it->mapped.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
                dlclose(still);
                break;
            }
            ::close(it->fd);
            g_held.erase(it);
            break;
        }
}

void* systemLibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

}  // namespace platform
