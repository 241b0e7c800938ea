// Installed libraries opened with dlopen and their functions found with dlsym, each file checked
// whole before the loader maps it.
#include "platform/libs/SystemLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/libs/ElfCheck.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The loader passes over a library built for another class or processor and searches on; such a
// file is not the one it would map. Anything else (a damaged file too) is taken as found.
bool isForAnotherMachine(const std::string& path) {
    const int fd = platform::openRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    unsigned char header[EI_NIDENT + 4] = {};
    const bool read = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    if (!read || header[EI_MAG0] != ELFMAG0 || header[EI_MAG1] != ELFMAG1 || header[EI_MAG2] != ELFMAG2 ||
        header[EI_MAG3] != ELFMAG3)
        return false;
    const unsigned machine = header[EI_NIDENT + 2] | (header[EI_NIDENT + 3] << 8);  // e_machine, little-endian
    return header[EI_CLASS] != ELFCLASS64 || machine != EM_X86_64;
}

}  // namespace

std::string locateSystemLibrary(const char* library) {
    if (!library || !*library) return std::string();
    if (std::strchr(library, '/')) return library;
    // The loader's own list of folders for a dlopen from the program, in its order.
    void* self = dlopen(nullptr, RTLD_LAZY);
    if (!self) return std::string();
    std::string found;
    Dl_serinfo size{};
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        // Dl_serinfo holds pointers: the buffer is kept aligned for them.
        std::vector<Dl_serinfo> storage(size.dls_size / sizeof(Dl_serinfo) + 1);
        auto* info = storage.data();
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt && found.empty(); ++i) {
                const char* folder = info->dls_serpath[i].dls_name;
                if (!folder || !*folder) continue;
                std::string path = folder;
                if (path.back() != '/') path += '/';
                path += library;
                if (isFile(path) && !isForAnotherMachine(path)) found = path;
            }
        }
    }
    dlclose(self);
    return found;
}

void* openSystemLibrary(const char* library, std::string* why) {
    // A file cut short would be mapped whole by the loader and end the process at the first
    // touch of a missing page: it is refused as a missing one would be. A library the search
    // folders do not hold (one found through the loader's cache alone) is left to the loader.
    const std::string path = locateSystemLibrary(library);
    std::string problem;
    if (!path.empty() && !isLoadableLibraryFile(path, &problem)) {
        if (why) *why = path + ": " + problem;
        return nullptr;
    }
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
