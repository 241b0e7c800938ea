// The few disk operations the object model needs, kept in one place so that they can move onto the
// library's file buffer without touching the reader or the writer.
#pragma once

#include <string>

namespace objectio {

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string& out);
// Writes a temporary file beside the target, checks every write, then renames it over the target;
// false (and the target untouched) on any failure.
bool ReplaceFile(const char* path, const std::string& bytes);
// An existing file that is not read-only, or a missing file whose folder exists.
bool IsWritable(const char* path);

}  // namespace objectio
