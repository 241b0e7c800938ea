// Times in three forms: file times (100-nanosecond intervals since 1601-01-01 UTC, 64 bits), DOS
// date and time words (local time, two-second steps), and the file times on disk.
#pragma once

#include <cstdint>

// The current time (UTC) as DOS date and time.
void GetDosDateTimeNow(uint16_t* date, uint16_t* time);
// The file time converted to local time, then to DOS date and time.
void FileTimeToDosTime(uint64_t fileTime, uint16_t* date, uint16_t* time);
// DOS date and time taken as local time, as a file time (UTC).
uint64_t DosTimeToFileTime(uint16_t date, uint16_t time);

// Which time of a file: 1 creation, 2 last access, any other value last write.
enum : int { kFileTimeCreation = 1, kFileTimeAccess = 2, kFileTimeWrite = 3 };
// The chosen time of the file; 0 when it cannot be read. A file system that keeps no creation
// time answers the last-write time for it.
uint64_t GetDiskFileTime(const char* path, int which);
// Sets the chosen time; the creation time cannot be set here, so that answers false.
bool SetDiskFileTime(const char* path, int which, uint64_t fileTime);
// The same for a file already open (a cache file reached through its folder's handle).
uint64_t GetOpenFileTime(int fd, int which);
bool SetOpenFileTime(int fd, int which, uint64_t fileTime);

// Conversions between file times and seconds since 1970 (UTC).
uint64_t UnixSecondsToFileTime(int64_t seconds, uint32_t nanoseconds = 0);
int64_t FileTimeToUnixSeconds(uint64_t fileTime);
