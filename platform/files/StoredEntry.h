// One reader of a stored-zip pack's small entries (the version record a pack carries), shared by
// the game's binding and the library: it reads the pack's tail and the one entry through an open
// descriptor, never the whole pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The bytes of the entry `name` of the stored-zip pack open at `fd` (`size` bytes long). Names
// match without regard to case, '\' and '/' alike. False when the pack is damaged, the entry is
// missing or compressed, or it is larger than `limit`.
bool readStoredEntry(int fd, uint64_t size, const char* name, size_t limit, std::string& out);

}  // namespace platform
