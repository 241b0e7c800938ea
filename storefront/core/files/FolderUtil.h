// The few file-layer helpers that the general OS utilities (DiskPaths, FileTimes) do not offer:
// the length of a path's folder part, the folder test, case-free 8-bit comparison, and the
// fatal-stop routine of the data layer.
#pragma once

#include <cstdint>
#include <string>

namespace folderutil {

// Characters up to and including the last '\' or '/' (0 when there is none or for null).
uint32_t FolderPartLength(const char* path);
bool IsDirectory(const char* path);

// 8-bit comparison without case (A-Z folded onto a-z).
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, uint32_t n);
// The text with A-Z folded onto a-z: equal keys exactly when CompareNoCase finds the texts equal.
std::string FoldedKey(const char* text);

// Shows the box and ends the process with exit code -1. Static objects are not destroyed, so a
// data error found deep inside a lookup cannot crash on the way out.
[[noreturn]] void FatalStop(const char* caption, const char* text);

}  // namespace folderutil
