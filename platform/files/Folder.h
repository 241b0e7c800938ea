// The one file model of both deliverables: a folder is an open handle, taken once from the path the
// system gives, and every name beneath it is reached through that handle, never through a path
// text looked at first and opened after.
//
// Links on the way to the folder itself are the system's (a linked home, a linked ~/.local) and are
// followed as they are. Beneath it, nothing is followed: a link, a named pipe, a socket or a folder
// standing where a file of ours belongs is replaced by the rename that puts the file in place, or
// cleared, and never written through or waited on. A folder standing there goes only when it is
// empty; one with anything in it is left as it is, the write is refused and a line names it.
// Anything else standing where a folder of ours belongs blocks what goes beneath it, and a line
// says so. Names accept '\' and '/' and each component is
// matched without regard to case when the exact name is not there (the exact name wins, then the
// first match in byte order).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What stands at a name.
enum class EntryKind { Missing, File, Folder, Link, Pipe, Socket, Device, Other };

// The kind of a stat(2) mode.
EntryKind kindOfMode(mode_t mode);
// "a symbolic link", "a named pipe", ... for the lines that say why a name was passed over.
const char* describeKind(EntryKind kind);

class Folder {
public:
    struct Entry {
        std::string name;
        EntryKind kind = EntryKind::Other;
    };

    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder the system names by `path` (absolute, or relative to the working folder; empty is
    // the working folder). Links on the way are followed: they are the system's arrangement. An
    // invalid Folder (errno set) when nothing openable as a folder is there.
    static Folder open(const std::string& path);
    // The same, making the missing folders of the path first (each with `mode`).
    static Folder openMade(const std::string& path, mode_t mode = 0700);
    // The folder a file's path places it in, with the file's last component in `name`: for a
    // relative path its folder is reached beneath the working folder (the run folder), so no folder
    // on its way is followed through a link, and none is made; for an absolute one (a player folder
    // the system gave) its folder is the system's, links and all.
    static Folder holding(const std::string& path, std::string& name);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The path it was opened from, ending in '/', for messages and for the few callers that must
    // hand a path on (to the loader, to another process).
    const std::string& path() const { return path_; }

    // The folder at `name` beneath this one (several components allowed). Every component must be
    // a real folder: a link anywhere beneath makes it fail (errno ELOOP), as does anything else
    // that is not a folder (ENOTDIR). With `make`, missing folders are made with `mode`; a link,
    // pipe, socket or file standing at a folder's name is left as it is, never entered, and said
    // on a line on standard error.
    Folder sub(const std::string& name, bool make = false, mode_t mode = 0700) const;

    // What stands at the name (never following a link there).
    EntryKind kindOf(const std::string& name) const;
    bool isFile(const std::string& name) const { return kindOf(name) == EntryKind::File; }
    // The name beneath as it is spelt on the disk (case resolved), '/' separated; as given for what
    // is missing.
    std::string realName(const std::string& name) const;
    // path() + realName(name).
    std::string pathOf(const std::string& name) const;

    // Opens the regular file at the name to read, never waiting on what stands there (a pipe, a
    // device) and never following a link. The descriptor (close-on-exec, blocking reads) with its
    // size in `size`, or -1 with errno set (EINVAL when something other than a file is there).
    int openRead(const std::string& name, uint64_t* size = nullptr) const;
    // The whole file, when it is a regular file no larger than `limit`: judged by its size before
    // anything is read.
    bool readFile(const std::string& name, std::vector<uint8_t>& out, uint64_t limit) const;

    // Makes a new, empty file beneath for writing: "<name><suffix>" when that name is free, made
    // free first when `replaceTaken` (whatever stood there cleared, a folder only when empty), else a unique
    // "<name><suffix>.XXXXXXXX". Never opens anything already at a name. The descriptor with the
    // name made (beneath this folder) in `made`, or -1 with errno set.
    int createNew(const std::string& name, const char* suffix, bool replaceTaken, std::string& made) const;

    // Puts `size` bytes in place at the name: written whole to a new temporary file beside it,
    // synced, then renamed over the name, so the name holds at every moment the old file or the
    // whole new one. What stood at the name (a link, pipe, socket, a second name of a file
    // elsewhere) is replaced by the rename; an empty folder there is removed first, one with
    // anything in it stays and refuses the write (ENOTEMPTY, a line on stderr). The folders on the way
    // are made when missing. False with errno set (and the temporary file gone) on any failure.
    bool replaceFile(const std::string& name, const void* data, size_t size) const;

    // The two steps of a replacement a caller may take over: the sync of the written file (given
    // its descriptor, still open; answers false to fail the replacement) and the rename (given the
    // rename itself, which it may run or not; answers what stands: false leaves the name as it was
    // and fails the replacement with errno ECANCELED when the rename was never run). Replacements
    // of one name that may overlap each take a temporary name of their own (`tempSuffix`, ".tmp"
    // when null): a failed one clears its temporary file by name.
    struct ReplaceSteps {
        std::function<bool(int fd)> sync;
        std::function<bool(const std::function<bool()>& rename)> commit;
        const char* tempSuffix = nullptr;
    };
    bool replaceFile(const std::string& name, const void* data, size_t size, const ReplaceSteps& steps) const;

    // Makes the name new (whatever stood there cleared first, a folder only when empty, never
    // opened) and writes all of it
    // to the disk; false with errno set, and nothing left at the name, on any shortfall.
    bool writeNew(const std::string& name, const void* data, size_t size) const;

    // Renames beneath this folder (or into `to` folder's name `toName`); replaces what stands at
    // the target name; an empty folder there is removed first, one with anything in it refuses the
    // rename (ENOTEMPTY, a line on stderr).
    bool rename(const std::string& from, const std::string& to) const;
    bool renameTo(const std::string& from, const Folder& toFolder, const std::string& to) const;

    // Removes a folder standing where a file of ours belongs, only when it is empty; one with anything
    // in it stays as it is, and a line names it (false, ENOTEMPTY). Anything else at the name is
    // cleared as `clear` does. True when the name is free.
    bool clearAtFileName(const std::string& name) const;

    // Removes what stands at the name: a file, link (never its target), pipe or socket at once; a
    // folder with everything in it, never through a link. With `sparingHeld`, a regular file that
    // another open file holds locked (flock), or that cannot be opened to ask, stays (and so does
    // the folder holding it). True when nothing is left at the name.
    bool clear(const std::string& name, bool sparingHeld = false) const;

    // Every entry but "." and ".." with its kind; false when the folder cannot be read.
    bool list(std::vector<Entry>& out) const;

private:
    // The folder holding the name's last component and that component's real spelling.
    bool locate(const std::string& name, bool make, mode_t mode, Folder& parent, std::string& leaf) const;

    int fd_ = -1;
    std::string path_;
};

// Tests stand in a kernel without openat2: every lookup then walks one component at a time.
void setOpenat2ForTesting(bool available);

}  // namespace platform
