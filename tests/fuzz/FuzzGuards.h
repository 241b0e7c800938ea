// Guards shared by the fuzz targets: a fatal stop turned into a crash libFuzzer reports, the
// readers' debug lines kept off the standard output, a scratch folder removed at the end, and the
// largest list count a text object file asks for, so a target can keep its round trip small.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/MessageBox.h"

namespace fuzzguard {

// Where the guards' own lines go: the standard output as the run found it, even after
// QuietStandardOutput.
inline std::FILE*& GuardOutput() {
    static std::FILE* out = stdout;
    return out;
}

// The engine's readers print a debug line for every fault of their input, to the standard output:
// over a long run tens of megabytes that slow it and bury what matters. They go to /dev/null from
// the first input on. Crashes are unaffected: the sanitizers and libFuzzer report on the standard
// error, and the guards' own lines keep the real standard output.
inline void QuietStandardOutput() {
    static const bool quiet = [] {
        std::fflush(stdout);
        const int kept = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (kept >= 0 && null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0) {
            if (std::FILE* out = ::fdopen(kept, "w")) GuardOutput() = out;
        }
        if (null >= 0) ::close(null);
        return true;
    }();
    (void)quiet;
}

// The readers' fatal stops show a message box and then end the process with _Exit(-1), which
// libFuzzer cannot see: the run would end with status 255 and no reproducer. With this hook the
// box aborts instead, so the input is reported and saved like any crash.
inline void AbortOnMessageBox() {
    static const bool set = [] {
        platform::setMessageBoxHook([](const char* text, const char* caption, UINT) -> int {
            std::fprintf(GuardOutput(), "fuzz: a fatal message box was reached: %s: %.300s\n",
                         caption ? caption : "", text ? text : "");
            std::fflush(GuardOutput());
            std::abort();
        });
        return true;
    }();
    (void)set;
}

// Makes a scratch folder "/tmp/<prefix>_XXXXXX", works in it, and removes it when the run ends
// normally (a crashed run keeps it for a look). Answers its path.
inline std::string EnterScratchFolder(const char* prefix) {
    static std::string folder;
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) std::abort();
    folder = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path("/tmp", ec);
        std::filesystem::remove_all(folder, ec);
    });
    return folder;
}

inline char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The largest value of any "... Count=" line, read as the array reader reads counts (decimal,
// after blanks; negative counts are empty). A superset of what the reader takes as a count: any
// key that ends in "count" is looked at, whatever its case.
inline uint64_t LargestListCount(const std::string& bytes) {
    static const char kKey[] = "count";
    uint64_t largest = 0;
    for (size_t at = 0; at + 5 <= bytes.size(); ++at) {
        size_t k = 0;
        while (k < 5 && Fold(bytes[at + k]) == kKey[k]) ++k;
        if (k < 5) continue;
        size_t p = at + 5;
        while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t')) ++p;
        if (p >= bytes.size() || bytes[p] != '=') continue;
        ++p;
        while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t')) ++p;
        if (p < bytes.size() && (bytes[p] == '+' || bytes[p] == '-')) {
            if (bytes[p] == '-') continue;
            ++p;
        }
        uint64_t value = 0;
        while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9' && value < (1ull << 40))
            value = value * 10 + static_cast<uint64_t>(bytes[p++] - '0');
        if (value > largest) largest = value;
    }
    return largest;
}

// A list of this many entries renders and reads back in well under a second; the readers cut a
// count to 1,048,576 entries, whose round trip takes tens of seconds and teaches nothing new.
constexpr uint64_t kMaxRoundTripCount = 4096;

}  // namespace fuzzguard
