// Opening the library's own files as regular files only, and making temporary files afresh.
#pragma once

#include <string>

// Opens `disk` for reading (or reading and writing with `update`) only when it is a regular file:
// checked before a non-blocking open and again on the descriptor, so a pipe, a device or a folder
// placed where a file belongs is simply not there and never blocks. The descriptor is blocking
// again when answered; -1 when there is no regular file to open.
int OpenRegularFile(const char* disk, bool update);

// Opens `disk` for writing from its start, creating it when missing; -1 when a pipe, a socket or a
// folder is there (a pipe would block a plain open for writing).
int CreateWritableFile(const char* disk);

// A new, empty temporary file beside `finalDisk` for writing: made with O_CREAT | O_EXCL |
// O_NOFOLLOW, so nothing planted at its name is followed or written through; when the usual name
// "<finalDisk>~tmp" is taken (a leftover of a crash, or anything else) a unique one is chosen.
// Answers the descriptor and its path in `tempDisk`; -1 when none could be made.
int CreateTempBeside(const std::string& finalDisk, std::string& tempDisk);

// Copies the regular file `from` into a new temporary file beside it (as CreateTempBeside makes
// one), for a rewrite that is renamed over `from` once whole. False, with nothing left behind,
// when `from` is no regular file or a read or write falls short.
bool CopyToTempBeside(const std::string& from, std::string& tempDisk);
