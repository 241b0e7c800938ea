// The file operations of the object model, through the library's file buffer: object files are
// found in mounted packs as well as on disk, relative paths are joined to the data root, and the
// open-mode bits and memory pseudo-paths mean what they mean to every other file of the library.
#pragma once

#include <cstdint>
#include <string>

namespace objectio {

// The whole file: a listed pack entry, else the disk, else any pack entry; false when it cannot be
// opened or read.
bool ReadWholeFile(const char* path, uint32_t mode, std::string& out);
// Writes a temporary file beside the target on disk, checks every write, then renames it over the
// target; false (and the target untouched) on any failure.
bool ReplaceFile(const char* path, uint32_t mode, const std::string& bytes);
// A covering pack decides; else an existing file that is not read-only, or a missing file whose
// folder exists.
bool IsWritable(const char* path, uint32_t mode);

}  // namespace objectio
