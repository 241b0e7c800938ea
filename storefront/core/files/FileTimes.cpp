// Local time comes from the C library's time-zone rules (TZ). Calendar "now" comes from the
// platform clock so tests can fix it.
#include "storefront/core/files/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "platform/Clock.h"
#include "platform/Path.h"

namespace {

// Seconds from the 1601 file-time epoch to the 1970 Unix epoch.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
// File-time ticks are 100 ns, so there are ten million per second.
constexpr int64_t kTicksPerSecond = 10000000LL;

// Date bits: year-1980 in 9-15, month in 5-8, day in 0-4. Time bits: hour in 11-15, minute in
// 5-10, seconds/2 in 0-4. Years before 1980 become 0, and 59 seconds is stored as 29. For example,
// 2024-03-05 gives (44<<9)|(3<<5)|5 = 22629.
void ToDos(const std::tm& t, uint16_t* date, uint16_t* time) {
    const int year = t.tm_year + 1900 < 1980 ? 0 : t.tm_year + 1900 - 1980;
    if (date) *date = static_cast<uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    if (time) *time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

}  // namespace

// Times before 1601 give 0. Nanoseconds are truncated to whole ticks, so Unix second 0 gives
// 116444736000000000.
uint64_t UnixSecondsToFileTime(int64_t seconds, uint32_t nanoseconds) {
    const int64_t s = seconds + kSecondsFrom1601To1970;
    if (s < 0) return 0;
    return static_cast<uint64_t>(s) * kTicksPerSecond + nanoseconds / 100;
}

// Division drops the ticks below one second.
int64_t FileTimeToUnixSeconds(uint64_t fileTime) {
    return static_cast<int64_t>(fileTime / kTicksPerSecond) - kSecondsFrom1601To1970;
}

void GetDosDateTimeNow(uint16_t* date, uint16_t* time) {
    const time_t now = static_cast<time_t>(platform::clock().calendarSeconds());
    std::tm t{};
    // gmtime_r gives UTC here, while FileTimeToDosTime converts to local time.
    gmtime_r(&now, &t);
    ToDos(t, date, time);
}

void FileTimeToDosTime(uint64_t fileTime, uint16_t* date, uint16_t* time) {
    const time_t seconds = static_cast<time_t>(FileTimeToUnixSeconds(fileTime));
    std::tm t{};
    localtime_r(&seconds, &t);
    ToDos(t, date, time);
}

uint64_t DosTimeToFileTime(uint16_t date, uint16_t time) {
    std::tm t{};
    // tm_year counts from 1900, so DOS year 0 (1980) becomes 80. tm_isdst -1 leaves the
    // daylight-saving choice to mktime, which also normalises out-of-range fields. A failed mktime
    // gives 0.
    t.tm_year = (date >> 9) + 80;
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    t.tm_isdst = -1;
    const time_t seconds = mktime(&t);
    if (seconds == static_cast<time_t>(-1)) return 0;
    return UnixSecondsToFileTime(seconds);
}

namespace {

// A time read by statx at `at` (the path beneath `dir`, or the descriptor itself with AT_EMPTY_PATH).
uint64_t StatxTime(int dir, const char* at, int flags, int which) {
    struct statx sx{};
    // STATX_BTIME is requested, but its bit comes back only where the file system keeps a creation
    // time. Without it, the creation time falls back to mtime. Any value other than access or
    // creation reads mtime.
    if (statx(dir, at, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return 0;
    const struct statx_timestamp* ts = &sx.stx_mtime;
    if (which == kFileTimeAccess) ts = &sx.stx_atime;
    if (which == kFileTimeCreation && (sx.stx_mask & STATX_BTIME)) ts = &sx.stx_btime;
    return UnixSecondsToFileTime(ts->tv_sec, ts->tv_nsec);
}

// Both slots start as UTIME_OMIT, so only the chosen time changes: slot 0 is access and slot 1 is
// modification. The tick remainder times 100 gives nanoseconds, so 116444736000000005 gives 0 s
// and 500 ns.
bool TimesFor(int which, uint64_t fileTime, timespec (&times)[2]) {
    if (which == kFileTimeCreation) return false;
    const uint64_t ticks = fileTime % kTicksPerSecond;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    timespec& chosen = which == kFileTimeAccess ? times[0] : times[1];
    chosen.tv_sec = static_cast<time_t>(FileTimeToUnixSeconds(fileTime));
    chosen.tv_nsec = static_cast<long>(ticks * 100);
    return true;
}

}  // namespace

uint64_t GetDiskFileTime(const char* path, int which) {
    if (!path || !*path) return 0;
    // Flags 0 makes statx follow a link at the resolved path.
    return StatxTime(AT_FDCWD, platform::resolvePath(path).c_str(), 0, which);
}

bool SetDiskFileTime(const char* path, int which, uint64_t fileTime) {
    timespec times[2];
    if (!path || !*path || !TimesFor(which, fileTime, times)) return false;
    return utimensat(AT_FDCWD, platform::resolvePath(path).c_str(), times, 0) == 0;
}

// AT_EMPTY_PATH with "" reads the descriptor itself; a negative descriptor gives 0.
uint64_t GetOpenFileTime(int fd, int which) { return fd < 0 ? 0 : StatxTime(fd, "", AT_EMPTY_PATH, which); }

bool SetOpenFileTime(int fd, int which, uint64_t fileTime) {
    timespec times[2];
    return fd >= 0 && TimesFor(which, fileTime, times) && futimens(fd, times) == 0;
}
