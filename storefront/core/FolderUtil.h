// Small file-system and path helpers private to the file layer: joining, splitting, folder
// creation, attributes, file and DOS times, and the fatal-stop routine of the data layer.
#pragma once

#include <cstdint>
#include <string>

class CRefString;

namespace folderutil {

bool IsSeparator(char c);
// Folder, then "/" unless the folder is empty or already ends in '\' or '/', then the name.
void MakePath(CRefString& out, const char* folder, const char* name);
void AppendPath(CRefString& path, const char* name);
// The text after the last '\' or '/', or the whole path.
const char* FileNamePart(const char* path);
// Characters up to and including the last '\' or '/' (0 when there is none).
uint32_t FolderPartLength(const char* path);

// A disk path as the file system knows it: separators unified, components matched without case.
std::string DiskPath(const char* path);
bool PathExists(const char* path);
bool IsDirectory(const char* path);
bool IsPathWritable(const char* path);
bool IsReadOnly(const char* path);
void SetReadOnly(const char* path, bool on);
// Creates the folder and every missing parent; a trailing separator is ignored.
bool CreateDirectoryPath(const char* path);

// File times are 100 ns ticks since 1601-01-01 UTC.
uint64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds);
// which: 1 creation (status change here), 2 last access, anything else last write; 0 on failure.
uint64_t GetDiskFileTime(const char* path, int which);
bool SetDiskFileTime(const char* path, int which, uint64_t time);
// The current time in UTC, as DOS date and time words.
void GetDosDateTimeNow(uint16_t& date, uint16_t& time);
// DOS date and time taken as local time, as a file time.
uint64_t DosTimeToFileTime(uint16_t date, uint16_t time);

// 8-bit comparison without case (A-Z folded onto a-z).
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, uint32_t n);

// Shows the box and ends the process with exit code -1. Static objects are not destroyed, so a
// data error found deep inside a lookup cannot crash on the way out.
[[noreturn]] void FatalStop(const char* caption, const char* text);

}  // namespace folderutil
