// Loading a shared library by path and binding its exports by name.
#pragma once

#include <string>

using HMODULE = void*;

// Opens a shared object; '\' in the path is taken as a folder separator and each component is
// matched without regard to case. Null on failure (moduleLoadError tells why).
HMODULE LoadLibraryA(const char* path);
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);

namespace platform {
const char* moduleLoadError();
}  // namespace platform
