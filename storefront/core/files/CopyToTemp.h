// Copies of the library's own files into new temporary files beside them, for rewrites in place.
#pragma once

#include <string>

// The suffix of the library's temporary files: "<final>~tmp", or a unique name beside it when taken.
inline constexpr const char* kTempSuffix = "~tmp";

// Copies the regular file `from` into a new temporary file beside it (platform::createTempBeside
// with kTempSuffix, passing by whatever holds the usual name), for a rewrite that is renamed over
// `from` once whole. False, with nothing left behind, when `from` is no regular file or a read or
// write falls short.
bool CopyToTempBeside(const std::string& from, std::string& tempDisk);

// Marks a temporary file made beside a target as being written: a writer holds this lock on its
// descriptor until it closes, and the cleaning below never takes a file so held. False when the
// lock could not be taken (the file is then still usable).
bool HoldTempFile(int fd);

// Removes the temporary files a writer of `finalDisk` left when it was killed before it renamed
// them: "<final>~tmp" and the unique "<final>~tmp.XXXXXXXX" names taken when that one was in the
// way. A file still held by a writer stays; a link or pipe at such a name goes (the link itself,
// never what it points at); a folder stays. Called after a write of `finalDisk` succeeded.
void CleanTempLeftovers(const std::string& finalDisk);
