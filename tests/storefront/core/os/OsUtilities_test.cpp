// Paths, folders, attributes, times, the settings file, processes and the browser.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/OwnEnvironment.h"
#include "platform/ShaderCache.h"
#include "platform/files/UserFolders.h"
#include "storefront/core/files/ConfigIni.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/os/ModulePath.h"
#include "storefront/core/os/OsMessageBox.h"
#include "storefront/core/os/ProcessLaunch.h"
#include "storefront/core/os/SystemRoutines.h"
#include "tests/FifoOpenWatch.h"

namespace {

// A fresh folder under the test's scratch working folder, made the current folder.
class OsScratchFolder : public ::testing::Test {
protected:
    // Records the current folder, then makes a uniquely named folder inside it and moves into it,
    // so every relative path a test uses lands there. mkdtemp rewrites the XXXXXX in place, so
    // pattern holds the created name afterwards.
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        char pattern[] = "osutil_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = previous_ + "/" + pattern;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    // Leaves the scratch folder before removing it. The error_code overload keeps a failed removal
    // from throwing out of TearDown.
    void TearDown() override {
        ASSERT_EQ(chdir(previous_.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // The ASSERT only returns from this helper, so a test that goes on after a failed open sees
    // the file missing rather than stopping at once.
    static void WriteFile(const char* path, const char* text) {
        FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    // A missing file and an empty file both give an empty string.
    static std::string ReadFile(const char* path) {
        std::string out;
        FILE* f = std::fopen(path, "rb");
        if (!f) return out;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }
    // The folder to return to in TearDown.
    std::string previous_;
    // The absolute path of the scratch folder, used where a test needs a full path.
    std::string folder_;
};

TEST(PathTexts, MakeAndSplit) {
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    // A folder that already ends in either separator keeps it, a bare folder gets '/', and an
    // empty folder gives the name alone: "dir" and "f" give "dir/f", while "dir\\" and "f" give
    // "dir\\f".
    for (const Case& c : {Case{"dir\\", "f", "dir\\f"}, {"dir/", "f", "dir/f"}, {"dir", "f", "dir/f"}, {"", "f", "f"}}) {
        // Starts from "stale" so the check shows MakePath replaces the text rather than appending
        // to it.
        CRefString out("stale");
        MakePath(out, c.folder, c.name);
        EXPECT_STREQ(out.c_str(), c.expected) << c.folder;
        CRefString inPlace(c.folder);
        AppendPath(inPlace, c.name);
        EXPECT_STREQ(inPlace.c_str(), c.expected) << c.folder;
    }
    struct NameCase {
        const char* path;
        const char* name;
    };
    // The name is whatever follows the last separator of either kind. A path ending in a separator
    // therefore has an empty name.
    for (const NameCase& c : {NameCase{"a\\b/c.txt", "c.txt"}, {"a/b\\c.txt", "c.txt"}, {"bare", "bare"}, {"dir/", ""}})
        EXPECT_STREQ(GetFileNamePart(c.path), c.name) << c.path;
    // A null path gives a fixed message text rather than a null pointer.
    EXPECT_STREQ(GetFileNamePart(nullptr), "In Path Name Null!");

    CRefString p("a/b\\c.txt");
    // Keeps everything up to and including the last separator, of either kind.
    KeepFolderPart(&p);
    EXPECT_STREQ(p.c_str(), "a/b\\");
    CRefString bare("name");
    KeepFolderPart(&bare);
    EXPECT_TRUE(bare.IsEmpty());
    // A null string pointer is accepted and does nothing.
    KeepFolderPart(static_cast<CRefString*>(nullptr));
    char buf[] = "x/y/z";
    // The char-buffer form cuts the text in place at the same point.
    KeepFolderPart(buf);
    EXPECT_STREQ(buf, "x/y/");
}

TEST_F(OsScratchFolder, FoldersAndAttributes) {
    // Mixed separators and a trailing separator are accepted, and each missing level is created.
    EXPECT_TRUE(CreateDirectoryPath("one\\two/three/"));
    EXPECT_TRUE(PathExists("one/two/three"));
    EXPECT_TRUE(PathExists("ONE\\Two"));  // case-insensitive, either separator
    EXPECT_TRUE(CreateDirectoryPath("one/two"));  // already there
    EXPECT_FALSE(PathExists("missing"));

    WriteFile("one/file.txt", "x");
    // Creating a folder under a regular file fails rather than replacing the file.
    EXPECT_FALSE(CreateDirectoryPath("one/file.txt/sub"));  // a file stands in the way
    EXPECT_TRUE(IsPathWritable("one/file.txt"));
    EXPECT_FALSE(IsReadOnly("one/file.txt"));
    // Read-only is what makes IsPathWritable false for an existing file.
    SetReadOnly("one/file.txt", true);
    EXPECT_TRUE(IsReadOnly("one/file.txt"));
    EXPECT_FALSE(IsPathWritable("one/file.txt"));
    SetReadOnly("one/file.txt", false);
    EXPECT_FALSE(IsReadOnly("one/file.txt"));

    // For a missing file, writability depends on whether its folder exists.
    EXPECT_TRUE(IsPathWritable("one/new.txt"));  // missing file in an existing folder
    EXPECT_FALSE(IsPathWritable("nowhere/new.txt"));
    EXPECT_TRUE(IsPathWritable("new.txt"));  // the current folder
    EXPECT_FALSE(IsReadOnly("missing"));
    // Asking for a missing path to be made read-only neither fails loudly nor creates the file.
    SetReadOnly("missing", true);  // nothing happens
}

TEST_F(OsScratchFolder, ConfigIniValues) {
    EXPECT_STREQ(GetConfigIniPath(), ".\\Config.INI");
    EXPECT_EQ(GetIniInt(GetConfigIniPath(), "Window", "Left", 77), 77);  // no file
    // The section name is trimmed before it is stored, so the file gets "[Window]".
    EXPECT_TRUE(SetIniInt(GetConfigIniPath(), "  Window ", "Left", 120));
    EXPECT_TRUE(SetIniInt(GetConfigIniPath(), "Window", "Top", -5));
    EXPECT_TRUE(SetIniInt(GetConfigIniPath(), "Other", "Left", 3));
    // Section and key are matched without case. The stored spelling stays that of the first write,
    // as the file text below shows.
    EXPECT_TRUE(SetIniInt(GetConfigIniPath(), "window", "LEFT", 130));  // replaces, any case
    // Lines end in CRLF. Sections keep the order in which they were first written, and keys keep
    // theirs within a section.
    EXPECT_EQ(ReadFile("Config.INI"), "[Window]\r\nLeft=130\r\nTop=-5\r\n[Other]\r\nLeft=3\r\n");

    struct Case {
        const char* name;
        const char* section;
        const char* key;
        int32_t expected;
    };
    // Each case passes 640 as the default, so 640 means the value was not found.
    const Case cases[] = {
        {"trimmed section", " Window\t", "Left", 130},
        {"negative", "Window", "Top", -5},
        {"other section", "Other", "Left", 3},
        {"missing key", "Window", "Width", 640},
        {"missing section", "Nothing", "Left", 640},
    };
    for (const Case& c : cases) EXPECT_EQ(GetIniInt(".\\config.ini", c.section, c.key, 640), c.expected) << c.name;

    // Comment lines are skipped, and blanks around section, key and value are trimmed. "12px"
    // reads as its leading number.
    WriteFile("Hand.ini", "; comment\n[ Main ]\n Size = 12px \nBad=x\n");
    EXPECT_EQ(GetIniInt("Hand.ini", "main", "size", 0), 12);
    // A key that is present but holds no digits reads as 0, not as the default.
    EXPECT_EQ(GetIniInt("Hand.ini", "Main", "Bad", 9), 0);  // present but no number

    // The file is made read-only so the next write must get past that.
    chmod("Hand.ini", 0444);
    EXPECT_TRUE(SetIniInt("Hand.ini", "Main", "Size", 4));  // the read-only attribute is cleared
    EXPECT_EQ(GetIniInt("Hand.ini", "Main", "Size", 0), 4);

    // Each refused write keeps the text from breaking the line format: '=' in a key, ']' in a
    // section, a line break in a value, a tab in a key, or an empty section.
    EXPECT_FALSE(WriteIniString("Hand.ini", "Main", "a=b", "1"));
    EXPECT_FALSE(WriteIniString("Hand.ini", "Ma]in", "a", "1"));
    EXPECT_FALSE(WriteIniString("Hand.ini", "Main", "a", "1\r\nInjected=1"));
    EXPECT_FALSE(WriteIniString("Hand.ini", "Main", "a\tb", "1"));
    EXPECT_FALSE(WriteIniString("Hand.ini", "", "a", "1"));
    // The refused value with a line break left no "Injected" key behind.
    EXPECT_EQ(GetIniInt("Hand.ini", "Main", "Injected", -1), -1);
}

// A pipe at the file's name reads as no file (a plain open would wait for a writer for ever), and a
// link planted at the temporary name is replaced, never written through.
TEST_F(OsScratchFolder, ConfigIniReadsRegularFilesOnlyAndMakesItsTemporaryFileNew) {
    {
        // A pipe is placed at the settings file's name. The default 7 must come back, and the pipe
        // must never have been opened.
        FifoOpenWatch pipe("Piped.ini");
        ASSERT_TRUE(pipe.Made());
        EXPECT_EQ(GetIniInt("Piped.ini", "Main", "Size", 7), 7);
        EXPECT_FALSE(pipe.StopAndAskOpened());
    }
    WriteFile("outside.txt", "keep");
    // The link sits at the settings name plus ".tmp". After the write, the link's target must
    // still read "keep" while the value reaches Linked.ini.
    ASSERT_EQ(symlink("outside.txt", "Linked.ini.tmp"), 0);
    EXPECT_TRUE(SetIniInt("Linked.ini", "Main", "Size", 5));
    EXPECT_EQ(ReadFile("outside.txt"), "keep");
    EXPECT_EQ(GetIniInt("Linked.ini", "Main", "Size", 0), 5);
}

TEST_F(OsScratchFolder, DiskFileTimes) {
    WriteFile("t.txt", "x");
    // The same converter is used for the expected values, so the test checks a round trip through
    // the disk, not the conversion itself.
    const uint64_t written = UnixSecondsToFileTime(1600000000, 500);
    // The file name is matched without case.
    EXPECT_TRUE(SetDiskFileTime("T.TXT", kFileTimeWrite, written));
    EXPECT_EQ(GetDiskFileTime("t.txt", kFileTimeWrite), written);
    // A kind that is none of the named ones reads the write time.
    EXPECT_EQ(GetDiskFileTime("t.txt", 7), written);  // any other value is the write time
    const uint64_t accessed = UnixSecondsToFileTime(1500000000);
    EXPECT_TRUE(SetDiskFileTime("t.txt", kFileTimeAccess, accessed));
    EXPECT_EQ(GetDiskFileTime("t.txt", kFileTimeAccess), accessed);
    EXPECT_EQ(GetDiskFileTime("t.txt", kFileTimeWrite), written);
    // The creation time can be read but not set.
    EXPECT_NE(GetDiskFileTime("t.txt", kFileTimeCreation), 0u);
    EXPECT_FALSE(SetDiskFileTime("t.txt", kFileTimeCreation, written));
    // A missing file reads as 0.
    EXPECT_EQ(GetDiskFileTime("missing.txt", kFileTimeWrite), 0u);
}

// Runs the body with TZ set, restoring the previous zone after.
template <typename F>
void WithTimeZone(const char* tz, F body) {
    // TZ is copied before setenv, because the pointer getenv returned may no longer be valid
    // afterwards.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", tz, 1);
    // tzset makes the local-time functions see the new zone before the body runs.
    tzset();
    body();
    // An unset TZ is restored as unset, not as an empty value, since the two can select different
    // zones.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(DosFileTimes, DosConversions) {
    // Unix second 0 maps to this fixed count and back, which anchors every other conversion in
    // this test.
    EXPECT_EQ(UnixSecondsToFileTime(0), 116444736000000000ULL);
    EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ULL), 0);

    // The manual clock supplies the calendar time, so "now" is fixed. The clock source is reset
    // right after the call so later tests see the real clock.
    platform::ManualClock clock;
    clock.calendar = 1700000000;  // 2023-11-14 22:13:20 UTC
    platform::setClockSource(&clock);
    uint16_t date = 0, time = 0;
    GetDosDateTimeNow(&date, &time);
    platform::setClockSource(nullptr);
    // DOS dates pack year minus 1980 from bit 9 up, the month from bit 5, and the day in the low
    // bits: 43<<9 | 11<<5 | 14. Times pack hours from bit 11, minutes from bit 5, and seconds
    // halved in the low bits, so 22:13:20 gives 22<<11 | 13<<5 | 10.
    EXPECT_EQ(date, ((2023 - 1980) << 9) | (11 << 5) | 14);
    EXPECT_EQ(time, (22 << 11) | (13 << 5) | 10);

    WithTimeZone("UTC0", [] {
        uint16_t d = 0, t = 0;
        FileTimeToDosTime(UnixSecondsToFileTime(1700000000), &d, &t);
        EXPECT_EQ(d, ((2023 - 1980) << 9) | (11 << 5) | 14);
        EXPECT_EQ(t, (22 << 11) | (13 << 5) | 10);
        EXPECT_EQ(DosTimeToFileTime(d, t), UnixSecondsToFileTime(1700000000));
    });
    // In POSIX TZ text the sign is inverted, so "-2" is two hours east. 22:13:20 UTC becomes
    // 00:13:20 on the 15th, and converting back gives the same instant.
    WithTimeZone("XYZ-2", [] {  // two hours east of UTC
        uint16_t d = 0, t = 0;
        FileTimeToDosTime(UnixSecondsToFileTime(1700000000), &d, &t);
        EXPECT_EQ(d, ((2023 - 1980) << 9) | (11 << 5) | 15);  // past midnight locally
        EXPECT_EQ(t, (0 << 11) | (13 << 5) | 10);
        EXPECT_EQ(DosTimeToFileTime(d, t), UnixSecondsToFileTime(1700000000));
    });
}

// Replaces real process starts with a hook that records each request and reports pid 4242 without
// starting anything. TearDown removes the hook so later tests start real processes.
class SpawnCapture : public ::testing::Test {
protected:
    void SetUp() override {
        SetSpawnHook([this](const SpawnRequest& r, int32_t* pid) {
            requests.push_back(r);
            *pid = 4242;
            return true;
        });
    }
    void TearDown() override { SetSpawnHook(nullptr); }
    std::vector<SpawnRequest> requests;
};

TEST_F(SpawnCapture, BrowserGetsOnlyPlainWebAddresses) {
    struct Case {
        const char* name;
        const char* url;
        bool opened;
    };
    // Percent escapes, '?' and '&' are accepted. Blanks, quotes, backticks, line breaks, non-web
    // schemes, option-like text, a bare scheme, null and bytes above 0x7F are refused before any
    // spawn.
    const Case cases[] = {
        {"http", "http://example.com/a?b=c&d=%20e", true},
        {"https upper-case scheme", "HTTPS://example.com/", true},
        {"blank", "http://example.com/a b", false},
        {"double quote", "http://example.com/\"x", false},
        {"single quote", "http://example.com/'x", false},
        {"backtick", "http://example.com/`id`", false},
        {"line break", "http://example.com/\nx", false},
        {"file scheme", "file:///etc/passwd", false},
        {"javascript", "javascript:alert(1)", false},
        {"option-like", "--help", false},
        {"scheme only", "http://", false},
        {"null", nullptr, false},
        {"high byte", "http://ex\xE9.com/", false},
    };
    for (const Case& c : cases) {
        requests.clear();
        EXPECT_EQ(OpenUrlInBrowser(c.url), c.opened) << c.name;
        if (!c.opened) {
            EXPECT_TRUE(requests.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(requests.size(), 1u) << c.name;
        const std::vector<std::string> expected = {"xdg-open", c.url};
        EXPECT_EQ(requests[0].argv, expected) << c.name;  // the address is one argument, never shell text
        EXPECT_TRUE(requests[0].searchPath) << c.name;
    }
}

// Without a launcher the click would do nothing at all; the failure is said once, with the address.
TEST_F(SpawnCapture, AFailedOpenIsSaidOnceNamingTheAddress) {
    // starts is what the hook reports, so "no launcher" stands for a spawn that fails. A refused
    // address never reaches the hook, so starts does not matter for it.
    const struct {
        const char* name;
        const char* url;
        bool starts;
        const char* said;  // null: nothing said
    } cases[] = {
        {"opened", "http://example.com/ok", true, nullptr},
        {"no launcher", "http://example.com/try", false, "http://example.com/try could not be opened"},
        {"refused address", "file:///etc/passwd", true, "file:///etc/passwd was not opened"},
        {"control byte shown as ?", "http://x/\x1b[31m", true, "http://x/?[31m was not opened"},
    };
    for (const auto& c : cases) {
        // The hook captures the case by reference and is replaced on each pass; the fixture's
        // TearDown clears the last one.
        SetSpawnHook([&](const SpawnRequest&, int32_t* pid) {
            *pid = 4242;
            return c.starts;
        });
        ::testing::internal::CaptureStderr();
        OpenUrlInBrowser(c.url);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (!c.said) {
            EXPECT_EQ(err, "") << c.name;
            continue;
        }
        EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err;
        // The first and last match are at the same place only when the text appears once.
        EXPECT_EQ(err.find(c.said), err.rfind(c.said)) << c.name << ": said more than once";
        // Exactly one newline means the whole failure is one line. The control byte case shows
        // that ESC is shown as '?' rather than written raw.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name;
    }
}

TEST_F(SpawnCapture, RunProcessPassesAnArgumentVector) {
    int32_t pid = 0;
    // The whole argument text becomes one argv entry; it is not split at blanks or read as shell
    // text.
    ASSERT_TRUE(RunProcess("tool", "a \"quoted\" argument; rm -rf x", 0, &pid, nullptr));
    EXPECT_EQ(pid, 4242);
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<std::string> expected = {"tool", "a \"quoted\" argument; rm -rf x"};
    EXPECT_EQ(requests[0].argv, expected);
    EXPECT_TRUE(requests[0].searchPath);
    EXPECT_TRUE(requests[0].workingFolder.empty());

    // A null argument text gives argv holding only the program. A program given with a path is not
    // looked up on PATH.
    ASSERT_TRUE(RunProcess("/bin/prog", nullptr, 1, nullptr, "/tmp"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].argv, std::vector<std::string>{"/bin/prog"});
    EXPECT_FALSE(requests[1].searchPath);
    EXPECT_EQ(requests[1].workingFolder, "/tmp");
    // A null program is refused.
    EXPECT_FALSE(RunProcess(nullptr, "x", 0, nullptr, nullptr));
}

TEST(Processes, RealChildIsWatched) {
    int32_t pid = 0;
    ASSERT_TRUE(RunProcess("true", nullptr, 0, &pid, nullptr));
    ASSERT_GT(pid, 0);
    int status = 0;
    // Collecting the child removes it, so IsProcessRunning must report false afterwards.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);  // ended and collected
    EXPECT_FALSE(IsProcessRunning(pid));
    // A program that cannot be started fails at the call itself.
    EXPECT_FALSE(RunProcess("/no/such/program", nullptr, 0, &pid, nullptr));
    EXPECT_FALSE(IsProcessRunning(0));

    // The child blocks on the pipe until every write end is closed. That is why it closes its own
    // copy, or read would never see the end.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        close(pipeFds[1]);
        while (read(pipeFds[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    close(pipeFds[0]);
    EXPECT_TRUE(IsProcessRunning(child));
    // Closing the last write end lets the child's read return 0, so it exits.
    close(pipeFds[1]);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(IsProcessRunning(child));
}

// The name of the game's player folders is handed to the library through this process's
// environment; a program it starts (the browser) is another program and never gets it, while the
// rest of the environment reaches it as it is.
TEST(Processes, AStartedProgramGetsTheEnvironmentWithoutTheGamesFolderName) {
    const char* before = std::getenv(platform::kFolderNameVariable);
    const std::string kept = before ? before : "";
    platform::setFolderName("pelmo");
    ASSERT_EQ(setenv("PELMO_TEST_HANDED_ON", "yes", 1), 0);
    const struct {
        const char* variable;
        int status;  // printenv's: 0 when the variable is there, 1 when not
    } cases[] = {{platform::kFolderNameVariable, 1}, {"PELMO_TEST_HANDED_ON", 0}, {"PATH", 0}};
    for (const auto& c : cases) {
        int32_t pid = 0;
        ASSERT_TRUE(RunProcess("printenv", c.variable, 0, &pid, nullptr)) << c.variable;
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid) << c.variable;
        ASSERT_TRUE(WIFEXITED(status)) << c.variable;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.variable;
    }
    // The game's own process keeps the name for the library it loads.
    EXPECT_STREQ(std::getenv(platform::kFolderNameVariable), "pelmo");
    unsetenv("PELMO_TEST_HANDED_ON");
    if (before)
        setenv(platform::kFolderNameVariable, kept.c_str(), 1);
    else
        unsetenv(platform::kFolderNameVariable);
}

// SDL's window class is set by the game for its own windows; the browser it starts would have its
// windows filed under the game's. A class the player had set before the game started is theirs
// and reaches the browser as it is.
TEST(Processes, AStartedProgramGetsTheWindowClassOnlyWhereThePlayerSetIt) {
    // Both variables are saved and restored at the end, since the test sets and unsets them in
    // this process.
    const char* const kNames[] = {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};
    std::string saved[2];
    bool had[2] = {};
    for (int i = 0; i < 2; ++i)
        if (const char* v = std::getenv(kNames[i])) {
            had[i] = true;
            saved[i] = v;
        }
    const struct {
        const char* name;
        const char* players;  // set before the game starts; null: not set
        int status;           // printenv's: 0 when the browser sees the variable, 1 when not
    } cases[] = {
        {"set by the game alone", nullptr, 1},
        {"the player's own class", "my-class", 0},
    };
    // Each case first sets or clears the player's value, then sets the game's value as SDL would
    // get it.
    for (const auto& c : cases) {
        for (const char* name : kNames) {
            if (c.players)
                ASSERT_EQ(setenv(name, c.players, 1), 0) << c.name;
            else
                ASSERT_EQ(unsetenv(name), 0) << c.name;
            // As the game hands its class to SDL.
            ASSERT_TRUE(platform::setOwnVariable(name, "net.example.game", true)) << c.name;
            // A value already present is kept, so the game's class is seen only when the player
            // set none.
            EXPECT_STREQ(std::getenv(name), c.players ? c.players : "net.example.game") << c.name;
        }
        // The child sees the variable only when it held the player's own class.
        for (const char* name : kNames) {
            int32_t pid = 0;
            ASSERT_TRUE(RunProcess("printenv", name, 0, &pid, nullptr)) << c.name << " " << name;
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid) << c.name << " " << name;
            ASSERT_TRUE(WIFEXITED(status)) << c.name << " " << name;
            EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name << " " << name;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (had[i])
            setenv(kNames[i], saved[i].c_str(), 1);
        else
            unsetenv(kNames[i]);
}

// The graphics driver's cache, turned off by the game where its folder has no room, is the game's
// affair alone: the browser it starts keeps its own cache.
TEST(Processes, AStartedProgramNeverGetsTheGamesShaderCacheSwitch) {
    const char* const kNames[] = {"XDG_CACHE_HOME", "MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR",
                                  "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"};
    // optional tells a variable that was unset apart from one set to an empty text, so each is
    // restored as it was.
    std::optional<std::string> saved[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (const char* v = std::getenv(kNames[i])) saved[i] = v;
        // Starting from all five unset leaves /proc as the only cache setting
        // avoidUnusableShaderCache sees.
        unsetenv(kNames[i]);
    }
    // A cache folder on a filesystem with no room.
    setenv("XDG_CACHE_HOME", "/proc", 1);
    // With the cache folder under /proc, the switch is set in this process.
    platform::avoidUnusableShaderCache();
    EXPECT_STREQ(std::getenv("MESA_SHADER_CACHE_DISABLE"), "true");
    int32_t pid = 0;
    ASSERT_TRUE(RunProcess("printenv", "MESA_SHADER_CACHE_DISABLE", 0, &pid, nullptr));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 1 means the started program did not inherit the switch.
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the browser saw the game's switch";
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (saved[i])
            setenv(kNames[i], saved[i]->c_str(), 1);
        else
            unsetenv(kNames[i]);
}

TEST_F(OsScratchFolder, ModuleFolderBecomesCurrent) {
    ASSERT_TRUE(CreateDirectoryPath("Lib/Sub"));
    const std::string saved = folder_ + "/lib/sub/Ombrisk.dll";  // matched without case
    SetModulePath(saved.c_str());
    char buf[16];
    // A buffer too small still succeeds, holding 15 characters and the terminator.
    ASSERT_TRUE(GetModulePath(buf, sizeof buf));
    EXPECT_EQ(std::strlen(buf), 15u);  // cut to the buffer
    char full[4096];
    ASSERT_TRUE(GetModulePath(full, sizeof full));
    EXPECT_EQ(saved, full);
    ASSERT_TRUE(SetCurrentDirectoryToModuleFolder());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), folder_ + "/Lib/Sub");
    // Clearing the stored path makes GetModulePath report the running program, which is checked
    // against /proc/self/exe.
    SetModulePath(nullptr);
    ASSERT_TRUE(GetModulePath(full, sizeof full));  // the program file again
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(full), std::string(self, static_cast<size_t>(n)));
}

TEST(SystemRoutines, PointersDivisionTicks) {
    int local = 0;
    static const char kConstant[] = "read only";
    EXPECT_FALSE(IsBadPointer(&local));
    EXPECT_TRUE(IsBadPointer(nullptr));
    // Only writable memory counts as good: null, constant data and the low address 8 are all bad.
    EXPECT_TRUE(IsBadPointer(kConstant));  // readable but not writable
    EXPECT_TRUE(IsBadPointer(reinterpret_cast<void*>(uintptr_t{8})));

    struct Case {
        int32_t a, b, shift, expected;
    };
    // The cases show (a << shift) / b rounded half away from zero: 3/2 gives 2, -3/2 gives -2,
    // 65536/3 gives 21845. Division by zero gives -1, and so does 1<<31, which does not fit in
    // int32.
    for (const Case& c : {Case{3, 2, 0, 2}, {1, 3, 16, 21845}, {-3, 2, 0, -2}, {5, 0, 4, -1}, {1, 1, 31, -1}, {2, 4, 0, 1}})
        EXPECT_EQ(MulDivide(c.a, c.b, c.shift), c.expected) << c.a << "/" << c.b << "<<" << c.shift;

    platform::ManualClock clock;
    // At 1000 ticks a second, ticks are milliseconds. The result wraps at 2^24, so 2^24+5 gives 5
    // while 2^24-1 is kept.
    clock.freq = 1000;
    clock.ticks = 16777216 + 5;  // just past the 24-bit wrap, in milliseconds
    platform::setClockSource(&clock);
    EXPECT_EQ(GetTickCountMs(), 5u);
    clock.ticks = 16777215;
    EXPECT_EQ(GetTickCountMs(), 16777215u);
    platform::setClockSource(nullptr);
    // With the real clock the result still stays below 2^24.
    EXPECT_LE(GetTickCountMs(), 16777215u);
}

TEST(OsMessageBox, GoesThroughThePlatformHook) {
    std::string seen;
    // The hook gets the text first and the caption second, while ShowMessageBox takes the caption
    // first.
    platform::setMessageBoxHook([&](const char* text, const char* caption, UINT type) {
        seen = std::string(caption) + ": " + text;
        return IDOK;
    });
    ShowMessageBox("Fatal Error", "Something broke");
    // The hook is removed before the check, so a failed expectation does not leave it in place for
    // later tests.
    platform::setMessageBoxHook(nullptr);
    EXPECT_EQ(seen, "Fatal Error: Something broke");
}

}  // namespace
