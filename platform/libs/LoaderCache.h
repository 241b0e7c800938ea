// The dynamic loader's cache of installed libraries (ld.so.cache): which file it names for a library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The file the cache `bytes` names for `library`, chosen as the loader chooses: only entries for
// this machine (64-bit x86, today's C library); among the entries for a processor level (a file in
// a "glibc-hwcaps/<level>/" folder) the one whose level comes first in `levels` (the levels this
// processor runs, best first; one not named there is passed over); else the first plain entry.
// Entries of the older per-feature folders are passed over. Empty when the bytes name none, or are
// no cache of a layout known here (the loader then goes on to its default folders, and so do we).
std::string lookupLoaderCache(std::string_view bytes, std::string_view library, const std::vector<std::string>& levels);

// The bytes of the cache file at `path`, read only when it is a regular file of a sane size; empty
// otherwise.
std::string readLoaderCache(const char* path);

}  // namespace platform
