// Path and file-system helpers over POSIX, matching paths without case through the platform resolver.
#include "storefront/core/FolderUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "storefront/core/CRefString.h"

namespace folderutil {

namespace {
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;  // 1970-01-01 in ticks since 1601

// Folds only ASCII A to Z; other bytes, including those above 127, compare as they are.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Folder and name are copied before out is assigned, so either may point into out's own text.
void MakePath(CRefString& out, const char* folder, const char* name) {
    const CRefString keepFolder(folder ? folder : "");
    const CRefString keepName(name ? name : "");
    out = keepFolder;
    AppendPath(out, keepName.c_str());
}

// A separator is added only when the path is non-empty and does not already end in one: "a" and
// "b" give "a/b", "a\" and "b" give "a\b", and an empty path gives "b".
void AppendPath(CRefString& path, const char* name) {
    const CRefString keep(name ? name : "");
    const uint32_t len = path.Length();
    if (len > 0 && !IsSeparator(static_cast<char>(path.GetAt(len - 1)))) path += '/';
    path.Append(keep.c_str());
}

// A null path gives a fixed non-empty text, never a null pointer.
const char* FileNamePart(const char* path) {
    if (!path) return "In Path Name Null!";
    return path + FolderPartLength(path);
}

// Keeps the index just past the last separator: "x/y\z.txt" gives 4.
uint32_t FolderPartLength(const char* path) {
    if (!path) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; path[i]; ++i)
        if (IsSeparator(path[i])) n = i + 1;
    return n;
}

std::string DiskPath(const char* path) { return platform::resolvePath(path ? path : ""); }

// Null and empty paths count as absent without touching the disk.
bool PathExists(const char* path) {
    struct stat st;
    return path && *path && ::stat(DiskPath(path).c_str(), &st) == 0;
}

bool IsDirectory(const char* path) {
    struct stat st;
    return path && *path && ::stat(DiskPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only the owner's write bit is checked; a path that cannot be stat'ed is not read-only.
bool IsReadOnly(const char* path) {
    struct stat st;
    if (!path || ::stat(DiskPath(path).c_str(), &st) != 0) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

void SetReadOnly(const char* path, bool on) {
    struct stat st;
    const std::string p = DiskPath(path);
    if (!path || ::stat(p.c_str(), &st) != 0) return;
    // 07777 keeps the permission and set-id bits and drops the file-type bits stat returns.
    // Turning read-only on clears all three write bits; turning it off restores only the owner's.
    mode_t m = st.st_mode & 07777;
    m = on ? (m & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
    ::chmod(p.c_str(), m);
}

// An existing path is writable unless read-only; a new one needs its folder part to be an existing
// directory.
bool IsPathWritable(const char* path) {
    if (!path) return false;
    if (PathExists(path)) return !IsReadOnly(path);
    const uint32_t folderLen = FolderPartLength(path);
    if (folderLen == 0) return true;  // the current folder exists
    return IsDirectory(std::string(path, folderLen).c_str());
}

bool CreateDirectoryPath(const char* path) {
    if (!path || !*path) return false;
    // Trailing '/' characters are stripped after toSlashes so the last folder is not created
    // twice, while a lone "/" stays.
    std::string p = platform::toSlashes(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const std::string disk = platform::resolvePath(p);
    // Create from the outermost missing folder inwards.
    for (size_t pos = 1; pos <= disk.size(); ++pos) {
        // Each prefix ending before a slash, then the whole path, is made in turn: "/a/b" makes
        // "/a" then "/a/b". Starting at 1 skips the empty prefix before a leading slash.
        if (pos != disk.size() && disk[pos] != '/') continue;
        const std::string part = disk.substr(0, pos);
        // An existing folder is not an error, but EEXIST also comes back for an existing file, so
        // the final IsDirectory check decides.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(disk.c_str());
}

// Seconds become 100 ns ticks plus the epoch offset: 1 s and 500 ns give 10000005 ticks past the
// offset; negative results become 0.
uint64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds) {
    const int64_t t = seconds * 10000000LL + nanoseconds / 100 + kUnixEpochInFileTime;
    return t < 0 ? 0 : static_cast<uint64_t>(t);
}

uint64_t GetDiskFileTime(const char* path, int which) {
    struct stat st;
    // 0 stands for failure as well as for the earliest time.
    if (!path || ::stat(DiskPath(path).c_str(), &st) != 0) return 0;
    const timespec& ts = which == 1 ? st.st_ctim : which == 2 ? st.st_atim : st.st_mtim;
    return UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

bool SetDiskFileTime(const char* path, int which, uint64_t time) {
    if (!path || which == 1) return false;  // a status-change time cannot be set
    const int64_t ticks = static_cast<int64_t>(time) - kUnixEpochInFileTime;
    timespec ts[2];
    // UTIME_OMIT leaves the other time unchanged; utimensat takes the access time in slot 0 and
    // the modification time in slot 1.
    ts[0].tv_nsec = ts[1].tv_nsec = UTIME_OMIT;
    timespec& t = which == 2 ? ts[0] : ts[1];
    t.tv_sec = ticks / 10000000LL;
    // The remainder in ticks becomes nanoseconds: 5 ticks give 500 ns.
    t.tv_nsec = (ticks % 10000000LL) * 100;
    return ::utimensat(AT_FDCWD, DiskPath(path).c_str(), ts, 0) == 0;
}

void GetDosDateTimeNow(uint16_t& date, uint16_t& time) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // Years count from 1980 and earlier ones clamp to 0; the year goes in bits 9 to 15, the month
    // (1 to 12) in bits 5 to 8 and the day in bits 0 to 4.
    const int year = tm.tm_year + 1900 < 1980 ? 0 : tm.tm_year + 1900 - 1980;
    date = static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds are stored halved in 5 bits, so 37 s is stored as 18 and read back as 36.
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

uint64_t DosTimeToFileTime(uint16_t date, uint16_t time) {
    std::tm tm{};
    // DOS years count from 1980 and tm_year from 1900, hence the 80.
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    // -1 lets mktime decide daylight saving for the local time given.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // A date mktime cannot represent gives 0.
    if (t == static_cast<std::time_t>(-1)) return 0;
    return UnixToFileTime(t, 0);
}

int CompareNoCase(const char* a, const char* b) { return CompareNoCaseN(a, b, UINT32_MAX); }

// Null pointers compare as empty strings. Comparison stops after n characters or at a shared
// terminator; "ab" and "abc" differ at the third byte, where 0 sorts below 'c', giving -1.
int CompareNoCaseN(const char* a, const char* b, uint32_t n) {
    a = a ? a : "";
    b = b ? b : "";
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Fold(a[i]));
        const unsigned char y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

// The standard streams are flushed by hand because _Exit skips stdio flushing along with atexit
// handlers and static destructors.
void FatalStop(const char* caption, const char* text) {
    MessageBoxA(nullptr, text, caption, MB_OK);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(-1);
}

}  // namespace folderutil
