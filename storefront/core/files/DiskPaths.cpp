// Every path is resolved without regard to case before it reaches the file system.
#include "storefront/core/files/DiskPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/HeldFiles.h"
#include "platform/Path.h"

namespace {

// Any of the owner, group or other write bits. IsReadOnly needs all three clear, and SetReadOnly
// clears all three, but to lift read-only it restores only the owner's bit.
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// A null or empty path fails without a system call. Otherwise the path is resolved without case
// and then passed to stat, which follows links.
bool StatPath(const char* path, struct stat* st) {
    if (!path || !*path) return false;
    return ::stat(platform::resolvePath(path).c_str(), st) == 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A creation that counts: the folder was made now, or (when asked) is already there.
bool MakeFolder(const std::string& path, bool existingCounts) {
    // mkdir asks for 0777, and the umask narrows it. EEXIST counts only when asked and when a
    // folder stands there, so a file at the name gives false.
    if (path.empty()) return false;
    const std::string resolved = platform::resolvePath(path);
    if (::mkdir(resolved.c_str(), 0777) == 0) return true;
    if (!existingCounts || errno != EEXIST) return false;
    struct stat st;
    return ::stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool PathExists(const char* path) {
    struct stat st;
    return StatPath(path, &st);
}

// For an existing path, any write bit counts; the calling process's own access is not checked. For
// a missing "a/b.txt", the folder "a/" must be a directory.
bool IsPathWritable(const char* path) {
    if (!path) return false;
    struct stat st;
    if (StatPath(path, &st)) return (st.st_mode & kWriteBits) != 0;
    CRefString folder(path);
    KeepFolderPart(&folder);
    if (folder.IsEmpty()) return true;  // the current folder
    return StatPath(folder.c_str(), &st) && S_ISDIR(st.st_mode);
}

bool DeleteFileUnlessLocked(const char* path) { return path && platform::deleteFileUnlessLocked(path); }

bool CreateDirectoryPath(const char* path) {
    if (!path || !*path) return false;
    std::string whole(path);
    // Only one trailing separator is dropped, so "a/b/" is made as "a/b".
    if (IsSeparator(whole.back())) whole.pop_back();
    // Only a real creation restarts the walk from the whole path, so the walk always ends.
    while (!MakeFolder(whole, true)) {
        std::string part = whole;
        bool made = false;
        while (!made) {
            // Each cut climbs one folder, until a parent is made. For "x/y/z" with only "x"
            // present, "x/y/z" fails, then "x/y" is made, then "x/y/z" is made. A leading "/" (cut
            // 0) or no separator ends the walk with false.
            const size_t cut = part.find_last_of("\\/");
            if (cut == std::string::npos || cut == 0) return false;
            part.resize(cut);
            made = MakeFolder(part, false);
        }
    }
    return true;
}

bool IsReadOnly(const char* path) {
    struct stat st;
    return StatPath(path, &st) && (st.st_mode & kWriteBits) == 0;
}

void SetReadOnly(const char* path, bool on) {
    struct stat st;
    if (!StatPath(path, &st)) return;
    // The result is masked to 07777, so only permission and special bits go to chmod.
    const mode_t mode = on ? (st.st_mode & ~kWriteBits) : (st.st_mode | S_IWUSR);
    ::chmod(platform::resolvePath(path).c_str(), mode & 07777);
}

void MakePath(CRefString& out, const char* folder, const char* name) {
    const CRefString keepFolder(folder), keepName(name);  // either may lie inside out
    out = keepFolder;
    AppendPath(out, keepName.c_str());
}

void AppendPath(CRefString& path, const char* name) {
    // '/' is added only after a nonempty path that lacks a final separator: "data" + "x.bin" gives
    // "data/x.bin", and "" + "x" gives "x". The name is copied first because it may point into the
    // path's own buffer.
    const uint32_t len = path.Length();
    if (len > 0) {
        const char16_t last = path.GetAt(len - 1);
        if (last != '\\' && last != '/') {
            const CRefString keep(name);
            path += '/';
            path.Append(keep.c_str());
            return;
        }
    }
    path.Append(name);
}

const char* GetFileNamePart(const char* path) {
    if (!path) return "In Path Name Null!";
    const char* name = path;
    // The name starts after the last separator of either kind. "a/b\c" gives "c", and "dir/" gives
    // "".
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p)) name = p + 1;
    return name;
}

void KeepFolderPart(CRefString* path) {
    if (!path) return;
    const int32_t slash = path->Find(char16_t('/'), path->Length() ? path->Length() - 1 : 0, false);
    const int32_t back = path->Find(char16_t('\\'), path->Length() ? path->Length() - 1 : 0, false);
    // Whichever separator lies later wins. Below zero means neither was found. Mid keeps that
    // separator, so "a/b\c.txt" becomes "a/b\".
    const int32_t cut = slash > back ? slash : back;
    if (cut < 0) {
        path->Empty();
        return;
    }
    CRefString folder;
    path->Mid(0, static_cast<uint32_t>(cut) + 1, folder);
    *path = folder;
}

void KeepFolderPart(char* path) {
    if (!path) return;
    // The name part points into the same buffer, so ending the text there keeps the folder in
    // place: "a/b.txt" becomes "a/".
    char* name = const_cast<char*>(GetFileNamePart(path));
    *name = 0;
}
