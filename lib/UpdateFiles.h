// File operations of the update installation behind one replaceable interface, so tests can make
// any single step fail; and the file helpers built on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ombinding {

class FileOps {
public:
    struct Entry {
        std::string name;
        bool directory = false;
        bool regularFile = false;  // symlinks and devices are neither
    };
    virtual ~FileOps() = default;
    // False when the folder cannot be searched or is a symlink. "." and ".." are not listed.
    virtual bool list(const std::string& folder, std::vector<Entry>& out);
    // A regular file no larger than a signed file may be, read in blocks; false when it is not
    // there, larger, changed while read, or the thread's stop was asked for.
    virtual bool readFile(const std::string& path, std::vector<uint8_t>& out);
    // Makes the file new and writes all of it to the disk; false (with a line) on any short write.
    // Whatever stood at the name is removed first, never opened or written through; a folder there
    // makes it fail.
    virtual bool writeFile(const std::string& path, const std::vector<uint8_t>& data);
    // Replaces `to` in one step.
    virtual bool rename(const std::string& from, const std::string& to);
    // Removes the name alone: a symlink itself, never its target; no file's mode is changed.
    virtual bool deleteFile(const std::string& path);
    virtual bool exists(const std::string& path);
    // True when a folder (not a link to one) is there afterwards.
    virtual bool makeDirectory(const std::string& path);
    virtual bool removeDirectory(const std::string& path);
};

FileOps& fileOps();
// Null puts the real file system back. The caller keeps ownership, and keeps the operations alive
// until every worker started while they were in force is over.
void setFileOps(FileOps* ops);
// A worker's own operations, taken when it was started (null: those in force, as any thread).
void setFileOpsForThisThread(FileOps* ops);
// The stop the real reads of this thread ask between their blocks (the install's preparation on
// its worker); null for none.
void setReadStopForThisThread(const std::atomic<bool>* stop);

// True when the file was deleted.
bool DeleteFileForced(const std::string& path);
// Removes the folder with everything in it; a symlink inside is removed, never followed.
void DeleteFolderTree(const std::string& folder);
// Replaces `target` with the bytes of `source` through a temporary file beside the target, so the
// target is at every moment either the old file or the complete new one.
bool CopyFileReplacing(const std::string& source, const std::string& target);
// Copies every plain file of `source` over `destination` (both end in '/'), each by
// CopyFileReplacing; subfolders are skipped. A source that cannot be searched gives true.
bool CopyFolderFiles(const std::string& destination, const std::string& source);

}  // namespace ombinding
