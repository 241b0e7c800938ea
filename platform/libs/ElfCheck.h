// A look at a shared-library file before it is mapped: dlopen trusts the file, and a damaged one
// (cut short by a failed copy or download) ends the process inside the loader.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when the bytes are a whole ELF shared object for this machine's class, data order and
// processor, with every program and section header table, and every loadable segment's file
// bytes, inside the file. On false, *why (when given) says what is wrong.
bool isLoadableLibraryImage(std::string_view bytes, std::string* why);

// The same check on a file, reading only its headers (its length comes from the file system).
bool isLoadableLibraryFile(const std::string& path, std::string* why);

// The same check on an open descriptor (read with pread; its offset is left alone), so the file
// checked can be the very one then mapped through it.
bool isLoadableLibraryDescriptor(int fd, std::string* why);

}  // namespace platform
