// One path resolver for both deliverables: '\' or '/' separators, each component matched without
// regard to case on the case-sensitive file system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Answers the path with '/' separators in which every component that exists under another case
// is replaced by its real name; components that do not exist are kept as given (so a file about
// to be created lands where the caller asked). Never fails.
std::string resolvePath(std::string_view path);

// Only the separator change, for paths that must not touch the file system.
std::string toSlashes(std::string_view path);

// True when `path`, once resolved, names something that exists.
bool pathExists(std::string_view path);

// True when `path` stays inside `folder` after '.' and '..' are folded (no file system access).
bool staysInside(std::string_view folder, std::string_view path);

}  // namespace platform
