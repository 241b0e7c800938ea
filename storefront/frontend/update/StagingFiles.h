// The disk operations of update staging: whole-file reads with a size bound, replacements through
// a temporary file, copies, deletions and emptying a staging folder. Paths are taken verbatim
// (relative to the library folder, which is the current folder during every export call).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace staging {

// Larger files are not read into memory; no pack or library of this system comes near it.
constexpr uint32_t kMaxFileBytes = 256u << 20;

// Relative paths are placed by OwnPlace (OwnFiles.h): in an install the update folders are the
// player's, and the library's own files are the copies in force.
bool FileExists(const std::string& path);
// False when the file is missing, unreadable or larger than kMaxFileBytes.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out);
// The target is at every moment the old file or the whole new one; its folder is made when missing.
// Nothing is written when a folder on the way is a link (FoldersOnTheWayAreOwn).
bool WriteFile(const std::string& path, const uint8_t* data, size_t size);
inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    return WriteFile(path, data.data(), data.size());
}
// A copy through WriteFile: a failed copy leaves the target as it was.
bool CopyFile(const std::string& source, const std::string& target);
// True when nothing is left at the path (also when nothing was there); false without a try when a
// folder on the way is a link.
bool DeleteFile(const std::string& path);
// Removes everything but subfolders directly in the folder on disk: plain files, links (never
// their targets), pipes and sockets; a file a running transfer holds locked, or that cannot be
// opened to look at its lock, stays. A folder that is a link is left. Files of mounted packs are
// never touched.
void ClearFolder(const std::string& folder);

}  // namespace staging
