// Loading a shared library by path and binding its exports by name.
#pragma once

#include <string>

using HMODULE = void*;

// Opens a shared object; '\' in the path is taken as a folder separator and each component is
// matched without regard to case. Null on failure (moduleLoadError tells why).
HMODULE LoadLibraryA(const char* path);
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);

// Opens the shared object held by an open descriptor (a sealed file in memory), so the loader maps
// exactly the file the caller holds: no name stands between a check of its bytes and their
// mapping. The loader knows it by the descriptor's name ("/proc/self/fd/N", with "./" steps when
// a library pinned in memory still holds that name). The descriptor may be closed once loaded.
HMODULE LoadLibraryFromDescriptor(int fd);

namespace platform {
const char* moduleLoadError();

// The name the loader is to know the library behind `fd` by: "/proc/self/fd/N", with "./" steps
// while a library it holds already has that name. The loader answers a name it holds with the
// library it holds, before it looks at the file, and a library loaded through a descriptor closed
// since (a sealed copy in memory, one pinned in memory) keeps its name when N is reused.
std::string unheldDescriptorName(int fd);
}  // namespace platform
