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
