// Making the library's temporary files afresh, and copies into them.
#pragma once

#include <string>

// A new, empty temporary file beside `finalDisk` for writing: made with O_CREAT | O_EXCL |
// O_NOFOLLOW, so nothing planted at its name is followed or written through; when the usual name
// "<finalDisk>~tmp" is taken (a leftover of a crash, or anything else) a unique one is chosen.
// Answers the descriptor and its path in `tempDisk`; -1 when none could be made.
int CreateTempBeside(const std::string& finalDisk, std::string& tempDisk);

// Copies the regular file `from` into a new temporary file beside it (as CreateTempBeside makes
// one), for a rewrite that is renamed over `from` once whole. False, with nothing left behind,
// when `from` is no regular file or a read or write falls short.
bool CopyToTempBeside(const std::string& from, std::string& tempDisk);
