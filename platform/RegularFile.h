// Opening files only when they are regular files, and new temporary files beside a target, for both deliverables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// What an open lets through besides a regular file: the null and full devices stand in for files
// where a caller only writes.
enum class AlsoAccept { Nothing, CharacterDevices };

// Opens `path` (taken as given) with the open(2) `flags` only when a regular file is there: looked
// at before an open that never waits (a named pipe's would wait for its other end for ever) and
// again on the descriptor, since the name may change hands between the two. With O_CREAT a missing
// file is made; O_TRUNC is applied only once the descriptor is known to be a regular file; with
// O_NOFOLLOW a link at the path is refused too. The descriptor (close-on-exec, blocking again), or
// -1 with errno set (EINVAL for something that is not of an accepted kind).
int openRegularFile(const std::string& path, int flags, AlsoAccept also = AlsoAccept::Nothing);

// The same for a stream opened with an fopen mode ("r", "wb", "a+", ...); `size`, when given, is
// the file's size at the open. Null with errno set.
std::FILE* openRegularStream(const std::string& path, const char* mode, uint64_t* size = nullptr,
                             AlsoAccept also = AlsoAccept::Nothing);

// What a temporary file's usual name may already hold (a leftover of a crash, a planted link or pipe).
enum class TakenName {
    PassBy,   // left alone; a unique name "<usual>.XXXXXXXX" is chosen instead
    Replace,  // removed (a link itself, never what it points at) and the name made anew; a folder fails
};

// Makes "<target><suffix>" a new, empty file (O_CREAT | O_EXCL | O_NOFOLLOW, read and write) for
// the target's replacement, so nothing already at a name is ever opened, followed or written
// through. The descriptor (close-on-exec) with its path in `path`, or -1 with errno set and `path`
// empty.
int createTempBeside(const std::string& target, const char* suffix, TakenName taken, std::string& path);

}  // namespace platform
