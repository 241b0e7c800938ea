// The disk operations of update staging: whole-file reads with a size bound, replacements through
// a temporary file, copies, deletions and emptying a staging folder. Each path is placed by
// OwnFolderAndName (OwnFiles.h): a folder handle and a name beneath it, the same in the run folder
// (relative to the library folder, the current folder during every export call) and in an install.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/Folder.h"

namespace staging {

// Larger files are not read into memory; no pack or library of this system comes near it.
constexpr uint32_t kMaxFileBytes = 256u << 20;
// The library's packs are far smaller; a larger file at a pack's name is no pack of it.
constexpr uint32_t kMaxPackBytes = 64u << 20;

// Relative paths are placed by OwnPlace (OwnFiles.h): in an install the update folders are the
// player's, and the library's own files are the copies in force.
bool FileExists(const std::string& path);
// False when the file is missing, unreadable or larger than `limit` (judged before a byte is
// read); read in blocks at offsets, never mapped, and a stop is answered between blocks.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, uint64_t limit = kMaxFileBytes);
// True when the file is no larger than a pack of the library's and begins as a pack does: judged
// before a byte more is read.
bool LooksLikePack(const std::string& path);
// Deletes the temporary files ("*.tmp") in "Update/" and "Backup/" that a staging killed or left
// to end on its own did not get to delete; the next staging calls it first.
void ClearLeftovers();
// The target is at every moment the old file or the whole new one; its folders are made when
// missing, and a link, pipe or file standing at one of them is cleared (said on a line), never
// followed; what stands at the target's own name is replaced by the rename.
bool WriteFile(const std::string& path, const uint8_t* data, size_t size);
inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    return WriteFile(path, data.data(), data.size());
}
// How many writes have failed so far in this process (a stop asked for counts none): a staging
// compares it before and after to tell a failure of this computer's disk or folders from one of
// what was fetched.
uint32_t WriteFailures();
// A copy through WriteFile: a failed copy leaves the target as it was.
bool CopyFile(const std::string& source, const std::string& target);
// True when nothing is left at the path (also when nothing was there); false without a try when a
// folder on the way is a link (nothing beneath one is ours).
bool DeleteFile(const std::string& path);
// Removes everything but subfolders directly in the folder on disk: plain files, links (never
// their targets), pipes and sockets; a file a running transfer holds locked, or that cannot be
// opened to look at its lock, stays. A folder that is a link is left. Files of mounted packs are
// never touched.
void ClearFolder(const std::string& folder);
// The folder at `path` (as a path the update steps name it), opened beneath the library's place and
// never through a link at its own name; invalid (errno set) when it is missing or not a folder.
platform::Folder OpenFolder(const std::string& path);
// The folder a file at `path` goes into, made as WriteFile makes it, and the file's name in it.
// False (with a line) when it cannot be made.
bool MakeFolderFor(const std::string& path, platform::Folder& folder, std::string& leaf);

}  // namespace staging
