// Writes a file through memory and a temporary twin, so a failed write never replaces a good file.
#pragma once

#include <cstdint>

#include "storefront/core/files/CFileBuf.h"

// Calls write on an in-memory file; only when it answers true is the result copied over path (a
// temporary file beside it, renamed into place). Answers whether the file was replaced.
template <typename Writer>
bool WriteFileSafely(const char* path, uint32_t mode, Writer write);

bool CopyMemoryFileToPath(CFileBuf& memory, const char* path, uint32_t mode);
bool OpenMemoryFile(CFileBuf& file);

template <typename Writer>
bool WriteFileSafely(const char* path, uint32_t mode, Writer write)
{
    CFileBuf memory;
    if (!OpenMemoryFile(memory))
        return false;
    if (!write(memory))
        return false;
    return CopyMemoryFileToPath(memory, path, mode);
}
