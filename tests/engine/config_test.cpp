// The config store: the ".cfg" tokenizer, typed reads and writes, save marks, the settings files
// read at start-up and "user.cfg" written at shutdown.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/settings/ConfigIndex.h"
#include "engine/settings/ConfigStore.h"
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "anim_support.h"
#include "files_test_support.h"
#include "platform/Backends.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/process/StopSignals.h"
#include "tests/FifoOpenWatch.h"
#include "tests/PlantedCases.h"

namespace {

// How many lines of `text` mention `part`.
int countLines(const std::string& text, const std::string& part) {
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.substr(start, end - start).find(part) != std::string::npos) ++n;
        start = end + 1;
    }
    return n;
}

std::string narrow(const FixedString& s) {
    FixedString copy = s;
    return copy.toNarrow();
}

std::string narrow(std::string_view s) { return std::string(s); }

TEST(ConfigTokenizer, LinesToKeyAndValue) {
    struct Case {
        const char* line;
        bool hasToken;
        const char* key;
        const char* value;
    } cases[] = {
        {"name = value ", true, "name", "value "},
        {"my key=v", true, "mykey", "v"},
        {"  spaced  key  =  x", true, "spacedkey", "x"},
        {"k=v w", true, "k", "v w"},
        {"a=b=c", true, "a", "b"},
        {"=value", true, "value", ""},
        {"key", true, "key", ""},
        {"key\n", true, "key", ""},
        {"key=", true, "key", ""},
        {"key==x", true, "key", "x"},
        {"key=\tvalue\n", true, "key", "value"},
        {"key\tvalue", true, "key", "value"},
        {"width=800\r\n", true, "width", "800"},
        {"width\r\n", true, "width", ""},
        {"name=va\rlue\r\n", true, "name", "value"},
        {"# note", true, "#note", ""},
        {"", false, "", ""},
        {"\n", false, "", ""},
        {"\r\n", false, "", ""},
        {"=\t=\n", false, "", ""},
        // What the store cannot write back is not read either (found by fuzzing user.cfg).
        {"na\rme=v", true, "name", "v"},
        {"   =x", false, "", ""},
        {" \r\n", false, "", ""},
    };
    for (const Case& c : cases) {
        char line[64];
        std::snprintf(line, sizeof line, "%s", c.line);
        FixedString key, value;
        ASSERT_EQ(parseConfigLine(line, key, value), c.hasToken) << '"' << c.line << '"';
        if (!c.hasToken) continue;
        EXPECT_EQ(narrow(key), c.key) << '"' << c.line << '"';
        EXPECT_EQ(narrow(value), c.value) << '"' << c.line << '"';
    }
}

TEST(ConfigStore, TypedReads) {
    struct Case {
        const char* text;
        int asInt;
        double asFloat;
        bool asBool;
    } cases[] = {
        {"2.5abc", 2, 2.5, true},     {"true", 0, 0.0, false},  {"1", 1, 1.0, true},
        {"  -12x", -12, -12.0, true}, {"", 0, 0.0, false},      {"0.9", 0, 0.9, false},
        {"+7", 7, 7.0, true},         {"abc", 0, 0.0, false},   {"99999999999", INT_MAX, 99999999999.0, true},
    };
    for (const Case& c : cases) {
        ConfigStore store;
        store.create("v", c.text, false);
        EXPECT_EQ(store.getInt("v"), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(store.getFloat("v"), c.asFloat) << c.text;
        EXPECT_EQ(store.getBool("v"), c.asBool) << c.text;
        EXPECT_STREQ(store.getString("V"), c.text) << c.text;
    }
}

TEST(ConfigStore, TypedWritesFormatText) {
    ConfigStore store;
    store.create("v", "", false);
    struct Case {
        const char* label;
        void (*set)(ConfigStore&);
        const char* expected;
    } cases[] = {
        {"float 0.5", [](ConfigStore& s) { s.setFloat("v", 0.5f); }, "0.500000"},
        {"bool true", [](ConfigStore& s) { s.setBool("v", true); }, "1"},
        {"bool false", [](ConfigStore& s) { s.setBool("v", false); }, "0"},
        {"int -12", [](ConfigStore& s) { s.setInt("v", -12); }, "-12"},
        {"string", [](ConfigStore& s) { s.setString("v", "hello there"); }, "hello there"},
    };
    for (const Case& c : cases) {
        c.set(store);
        EXPECT_STREQ(store.getString("v"), c.expected) << c.label;
    }
}

TEST(ConfigStore, MissingKeysReadEmptyAndIgnoreWrites) {
    ConfigStore store;
    store.create("present", "5", false);
    store.setInt("never", 42);
    store.setString("never", "x");
    store.setSave("never", true);
    EXPECT_EQ(store.getInt("other"), 0);
    EXPECT_EQ(store.getInt("never"), 0);
    EXPECT_STREQ(store.getString("other"), "");
    EXPECT_FALSE(store.has("never"));
    EXPECT_EQ(store.count(), 1);
    // A missing key is found as an entry of no one: no name, no value, neither saved nor the game's.
    const ConfigEntry missing = store.find("other");
    EXPECT_TRUE(missing.name().empty());
    EXPECT_TRUE(missing.value().empty());
    EXPECT_FALSE(missing.save());
    EXPECT_FALSE(missing.ours());
    EXPECT_TRUE(store.find("present").ours());
}

TEST(ConfigStore, CreateKeepsAnExistingValueAndMark) {
    ConfigStore store;
    store.create("level", "7", false);
    store.create("LEVEL", "3", true);
    EXPECT_EQ(store.count(), 1);
    EXPECT_STREQ(store.getString("level"), "7");
    EXPECT_FALSE(store.find("level").save());
    store.setSave("Level", true);
    EXPECT_TRUE(store.find("level").save());
}

using ConfigFileTest = ScratchFolderTest;

TEST_F(ConfigFileTest, LaterFilesOverrideAndKeepTheFirstSpelling) {
    writeFile("a.cfg", "Width=640\nheight=480\n");
    writeFile("b.cfg", "width=800\nextra = 1 \n");
    ConfigStore store;
    store.setDefaultSave(false);
    store.load("a.cfg");
    store.setDefaultSave(true);
    store.load("b.cfg");
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(narrow(store.entry(0).name()), "Width");
    EXPECT_STREQ(store.getString("WIDTH"), "800");
    EXPECT_FALSE(store.find("width").save()) << "an override keeps the first save mark";
    EXPECT_STREQ(store.getString("extra"), "1 ");
    EXPECT_TRUE(store.find("extra").save());
    EXPECT_EQ(narrow(store.getFileName()), "b.cfg");
}

// Values read from a file stand among the file's other texts: one set again, shorter or longer,
// never runs into its neighbours, and a value set over and over keeps reading back as set.
TEST_F(ConfigFileTest, ValuesSetAgainNeverTouchTheirNeighbours) {
    writeFile("near.cfg", "a=12\nb=34\nc=56");
    ConfigStore store;
    store.setDefaultSave(true);
    store.load("near.cfg");
    // Shorter, empty, as long, longer (so moved), shorter again, past the held length, short.
    const std::string values[] = {"1", "", "12", "123456789012345678901", "x", std::string(600, 'v'), "9"};
    for (const std::string& v : values) {
        store.setString("b", v.c_str());
        EXPECT_EQ(store.getString("b"), v.substr(0, FixedString::kMaxChars)) << v;
        EXPECT_STREQ(store.getString("a"), "12") << v;
        EXPECT_STREQ(store.getString("c"), "56") << v;
    }
    for (int i = 0; i < 1000; ++i) store.setInt("c", i * 7919);
    EXPECT_EQ(store.getInt("c"), 999 * 7919);
    ASSERT_TRUE(store.save("near.cfg"));
    EXPECT_EQ(readFile("near.cfg"), "a=12\nb=9\nc=" + std::to_string(999 * 7919) + "\n");
}

TEST_F(ConfigFileTest, MissingFileChangesNothing) {
    ConfigStore store;
    store.setFileName("kept.cfg");
    store.load("absent.cfg");
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(narrow(store.getFileName()), "kept.cfg");
}

TEST_F(ConfigFileTest, CrLfFileReadsLikeLfFile) {
    ConfigStore lf, crlf;
    lf.load(PELMO_TEST_INPUTS "/lf.cfg");
    crlf.load(PELMO_TEST_INPUTS "/crlf.cfg");
    ASSERT_EQ(lf.count(), 4);
    ASSERT_EQ(crlf.count(), lf.count());
    for (int i = 0; i < lf.count(); ++i) {
        EXPECT_EQ(narrow(crlf.entry(i).name()), narrow(lf.entry(i).name())) << i;
        EXPECT_EQ(narrow(crlf.entry(i).value()), narrow(lf.entry(i).value())) << i;
    }
    EXPECT_STREQ(lf.getString("name"), "value ");
    EXPECT_EQ(lf.getInt("speed"), 2);
    EXPECT_DOUBLE_EQ(lf.getFloat("speed"), 2.5);
    EXPECT_FALSE(lf.getBool("flag"));
}

TEST_F(ConfigFileTest, OverlongLineContinuesAsTheNextLine) {
    writeFile("long.cfg", "k=" + std::string(1100, 'a') + "\nafter=1\n");
    ConfigStore store;
    store.load("long.cfg");
    // 1023 bytes make the first line; the rest of it becomes a key of its own.
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(std::strlen(store.getString("k")), 511u);
    EXPECT_EQ(narrow(store.entry(1).name()), std::string(1100 - 1021, 'a'));
    EXPECT_EQ(store.getInt("after"), 1);
}

// A damaged file's binary lines are no settings: they are passed over when read, so the save
// does not write them back; the lines around them, and text in other scripts, are read as ever.
TEST_F(ConfigFileTest, LinesWithControlBytesAreNoSettings) {
    writeFile("damaged.cfg", std::string("musicVolume=40\n\x01\x7f\xee=\x02x\nk=\x1b[1m\nname=Ren\xc3\xa9" "e\tx\n\x7f=1\nsoundVolume=70\n"));
    ConfigStore store;
    store.setDefaultSave(true);
    store.load("damaged.cfg");
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(store.getInt("musicVolume"), 40);
    EXPECT_STREQ(store.getString("name"), "Ren\xc3\xa9" "e");
    EXPECT_EQ(store.getInt("soundVolume"), 70);
    ASSERT_TRUE(store.save("damaged.cfg"));
    EXPECT_EQ(readFile("damaged.cfg"), "musicVolume=40\nname=Ren\xc3\xa9" "e\nsoundVolume=70\n");
}

TEST_F(ConfigFileTest, SaveWritesOnlyMarkedEntriesInOrder) {
    ConfigStore store;
    store.create("a", "1", true);
    store.create("b", "2", false);
    store.create("c", "3", true);
    store.create("d", "x=y\tz\r\nw", true);
    ASSERT_TRUE(store.save("out.cfg"));
    EXPECT_EQ(readFile("out.cfg"), "a=1\nc=3\nd=xyzw\n");
    EXPECT_FALSE(std::filesystem::exists("out.cfg.tmp"));
}

// Saving what the file already holds leaves it alone (the same file, not a rewritten copy); any
// difference, or no file, takes the whole write.
TEST_F(ConfigFileTest, SaveRewritesOnlyWhatDiffers) {
    auto inode = [](const char* path) {
        struct stat st {};
        return ::stat(path, &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
    };
    struct Case {
        const char* name;
        const char* before;  // the file's bytes before the second save; null: no file
        bool changeValue;
        bool rewritten;
    } cases[] = {
        {"same bytes", "a=1\nc=3\n", false, false},
        {"a value changed since", "a=1\nc=3\n", true, true},
        {"edited outside the game", "a=1\nc=4\n", false, true},
        {"a longer file", "a=1\nc=3\nextra=1\n", false, true},
        {"a shorter file", "a=1\n", false, true},
        {"no file", nullptr, false, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("same.cfg");
        ConfigStore store;
        store.create("a", "1", true);
        store.create("b", "2", false);
        store.create("c", "3", true);
        if (c.before) writeFile("same.cfg", c.before);
        const long long before = inode("same.cfg");
        if (c.changeValue) store.setInt("c", 5);
        ASSERT_TRUE(store.save("same.cfg")) << c.name;
        EXPECT_EQ(readFile("same.cfg"), c.changeValue ? "a=1\nc=5\n" : "a=1\nc=3\n") << c.name;
        EXPECT_EQ(inode("same.cfg") != before, c.rewritten) << c.name;
        EXPECT_FALSE(std::filesystem::exists("same.cfg.tmp")) << c.name;
    }
}

// While it lives no file of this process may grow (a disk that is full): every write of the
// temporary file fails. A leftover at the temporary name no longer stands for that, since it is
// cleared like any other.
class NoFileGrowth {
public:
    NoFileGrowth() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrowth() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

// A named pipe where the settings file should be is never opened to compare with: the exit would
// wait on it for a writer. (The temporary cannot be written here, so the pipe stays in place to
// watch.)
TEST_F(ConfigFileTest, ANamedPipeInTheFilesPlaceIsNeverOpened) {
    FifoOpenWatch pipe("pipe.cfg");
    ASSERT_TRUE(pipe.Made());
    ConfigStore store;
    store.create("a", "1", true);
    {
        NoFileGrowth full;
        EXPECT_FALSE(store.save("pipe.cfg"));
    }
    EXPECT_FALSE(pipe.StopAndAskOpened());
}

TEST_F(ConfigFileTest, FailedSaveLeavesTheOldFileWhole) {
    writeFile("keep.cfg", "old=1\n");
    ConfigStore store;
    store.create("new", "2", true);
    {
        NoFileGrowth full;  // the temporary cannot be written
        EXPECT_FALSE(store.save("keep.cfg"));
    }
    EXPECT_EQ(readFile("keep.cfg"), "old=1\n");
    EXPECT_FALSE(std::filesystem::exists("keep.cfg.tmp"));
    EXPECT_FALSE(store.save("nofolder/x.cfg"));
    EXPECT_FALSE(std::filesystem::exists("nofolder"));
}

TEST_F(ConfigFileTest, RoundTripKeepsEveryMarkedValue) {
    ConfigStore store;
    store.create("fullscreen", "1", true);
    store.create("soundVolume", "0.7", true);
    store.create("name", "Ann Lee ", true);
    store.create("temp", "9", false);
    store.setBool("fullscreen", false);
    store.setFloat("soundVolume", 0.25f);
    ASSERT_TRUE(store.save("user.cfg"));
    ConfigStore back;
    back.setDefaultSave(true);
    back.load("user.cfg");
    ASSERT_EQ(back.count(), 3);
    for (const char* key : {"fullscreen", "soundVolume", "name"}) {
        EXPECT_STREQ(back.getString(key), store.getString(key)) << key;
        EXPECT_TRUE(back.find(key).save()) << key;
    }
    EXPECT_FALSE(back.has("temp"));
}

// Whatever stands at the temporary file's fixed name is never written through: a leftover of a
// crash, a link to a file elsewhere or a named pipe is replaced by a new file, and the settings
// land whole in "user.cfg", a regular file of its own.
TEST_F(ConfigFileTest, WhatStandsAtTheTemporaryNameIsNeverWrittenThrough) {
    writeFile("elsewhere/victim.txt", "keep");
    const std::string victim = std::filesystem::absolute("elsewhere/victim.txt").string();
    int pipeReader = -1;
    const struct {
        const char* label;
        std::function<void()> plant;
    } cases[] = {
        {"nothing", [] {}},
        {"a leftover of a crash", [] { writeFile("user.cfg.tmp", "level=half a sa"); }},
        {"a link to a file elsewhere", [&] { std::filesystem::create_symlink(victim, "user.cfg.tmp"); }},
        {"a link to a missing file elsewhere",
         [&] { std::filesystem::create_symlink(victim + ".new", "user.cfg.tmp"); }},
        // A reader holds it open, so a write to it would not wait but go into the pipe.
        {"a named pipe",
         [&] {
             ASSERT_EQ(::mkfifo("user.cfg.tmp", 0644), 0);
             pipeReader = ::open("user.cfg.tmp", O_RDONLY | O_NONBLOCK);
             ASSERT_GE(pipeReader, 0);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        std::error_code ec;
        std::filesystem::remove("user.cfg", ec);
        std::filesystem::remove("user.cfg.tmp", ec);
        c.plant();
        ConfigStore store;
        store.create("level", std::to_string(++round).c_str(), true);
        EXPECT_TRUE(store.save("user.cfg")) << c.label;
        struct stat st {};
        ASSERT_EQ(::lstat("user.cfg", &st), 0) << c.label;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.label;
        if (S_ISREG(st.st_mode)) {
            EXPECT_EQ(readFile("user.cfg"), "level=" + std::to_string(round) + "\n") << c.label;
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("user.cfg.tmp"))) << c.label;
        EXPECT_EQ(readFile(victim), "keep") << c.label;
        EXPECT_FALSE(std::filesystem::exists(victim + ".new")) << c.label;
        if (pipeReader >= 0) {
            char byte;
            EXPECT_LE(::read(pipeReader, &byte, 1), 0) << c.label << ": the settings went into the pipe";
            ::close(pipeReader);
            pipeReader = -1;
        }
    }
}

// A named pipe where the settings file should be is never opened to read it: loading would wait
// on it for a writer.
TEST_F(ConfigFileTest, ANamedPipeInTheSettingsFilesPlaceIsNeverRead) {
    FifoOpenWatch pipe("user.cfg");
    ASSERT_TRUE(pipe.Made());
    ConfigStore store;
    store.setDefaultSave(true);
    store.load("user.cfg");
    EXPECT_EQ(store.count(), 0);
    EXPECT_FALSE(pipe.StopAndAskOpened());
}

// A settings file is judged by its size before a line of it is read: of one far larger than any
// settings file (a sparse file of 2 GB here, which costs nothing to make) only the head within the
// limit is read, with a line that says so, so the player's settings at its head are kept and saved
// again rather than replaced by the defaults. A line reaching past the limit is not taken cut short.
TEST_F(ConfigFileTest, ASettingsFileTooLargeIsReadOnlyToTheLimitAndSaidOnALine) {
    constexpr size_t kLimit = size_t(8) << 20;
    std::string head = "level=5\n";
    const std::string filler = "pad=" + std::string(95, 'x') + "\n";  // 100 bytes a line, one key
    while (head.size() + filler.size() <= kLimit - 200) head += filler;
    head += "pad=" + std::string(kLimit - 47 - head.size() - 5, 'y') + "\n";
    head += "last=1\n";  // ends 40 bytes inside the limit
    head += "crossing=" + std::string(64, '7') + "\n";  // starts inside the limit, ends past it
    ASSERT_EQ(head.size(), kLimit - 40 + 74);
    writeFile("user.cfg", head);
    ASSERT_EQ(::truncate("user.cfg", off_t(1) << 31), 0);
    ConfigStore store;
    store.setDefaultSave(true);
    testing::internal::CaptureStderr();
    store.load("user.cfg");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.getInt("level"), 5);
    EXPECT_EQ(store.getInt("last"), 1);
    EXPECT_FALSE(store.has("crossing"));
    EXPECT_FALSE(store.wasCutShort());
    EXPECT_EQ(countLines(said, "\"user.cfg\" is larger than the"), 1) << said;
    // Saved again, the file holds what was read (each key once) and is a settings file's size.
    ASSERT_TRUE(store.save("user.cfg"));
    const std::string saved = readFile("user.cfg");
    EXPECT_LT(saved.size(), size_t(1024));
    EXPECT_EQ(saved.find("crossing"), std::string::npos) << saved;
    // One of a settings file's own size is read whole, without a word.
    writeFile("small.cfg", "level=6\n");
    testing::internal::CaptureStderr();
    store.load("small.cfg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store.getInt("level"), 6);
}

// A file exactly at the limit, to which the game adds one short key: the one read key that no longer
// fits (the last) is left out, and that too is said.
TEST_F(ConfigFileTest, ASaveThatLeavesASingleReadKeyOutSaysSo) {
    constexpr size_t kLimit = ConfigStore::kMaxFileBytes;
    constexpr size_t kLine = 64;  // "k0000000=" and 54 bytes of value
    const size_t lines = (kLimit - 16) / kLine;
    std::string text = "pad=" + std::string(kLimit - lines * kLine - 5, 'x') + "\n";
    const std::string value = "=" + std::string(kLine - 10, 'v') + "\n";
    char line[16];
    for (size_t i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "k%07zu", i);
        text += line + value;
    }
    ASSERT_EQ(text.size(), kLimit);
    writeFile("user.cfg", text);
    ConfigStore store;
    store.setDefaultSave(true);
    store.load("user.cfg");
    store.create("a", "1", true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(store.save("user.cfg"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(said, "Settings: 1 settings read from the file are not saved"), 1) << said;
    ConfigStore again;
    again.load("user.cfg");
    EXPECT_EQ(again.count(), static_cast<int>(lines) + 1);
    EXPECT_TRUE(again.has("a"));
    std::snprintf(line, sizeof line, "k%07zu", lines - 1);
    EXPECT_FALSE(again.has(line));
}

// A file of many read keys just under the limit, to which the game adds and sets its own: the save
// keeps the game's keys and stays within what the next start reads, dropping read keys from the end
// (said once). The player's progress never lands past the limit, where the next start cannot see it.
TEST_F(ConfigFileTest, ASaveThatWouldPassTheLimitKeepsTheGamesOwnKeysWithinIt) {
    constexpr size_t kLimit = size_t(8) << 20;
    std::string text = "fullscreen=1\n";
    for (int i = 0; text.size() < kLimit - 12; ++i) text += "k" + std::to_string(i) + "=1\n";
    ASSERT_LE(text.size(), kLimit);
    writeFile("user.cfg", text);
    ConfigStore store;
    store.setDefaultSave(true);
    store.load("user.cfg");
    store.create("level", "7", true);
    store.create("messageUsed21", "1", true);
    store.setInt("fullscreen", 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(store.save("user.cfg"));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string saved = readFile("user.cfg");
    EXPECT_LE(saved.size(), kLimit);
    EXPECT_EQ(countLines(said, "are not saved, so that the file stays within"), 1) << said;
    ConfigStore again;
    again.load("user.cfg");
    EXPECT_EQ(again.getInt("level"), 7);
    EXPECT_EQ(again.getInt("messageUsed21"), 1);
    EXPECT_EQ(again.getInt("fullscreen"), 0);
    EXPECT_TRUE(again.has("k0")) << "the read keys are kept in file order as far as they fit";
    // A store within the limit is saved whole, in order, without a word.
    ConfigStore small;
    small.setDefaultSave(true);
    writeFile("small.cfg", "b=1\na=2\n");
    small.load("small.cfg");
    small.create("c", "3", true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(small.save("small.cfg"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile("small.cfg"), "b=1\na=2\nc=3\n");
}

// What stands at the settings file's name and is no readable file of the player's (a link, a pipe,
// a socket, another user's file) is replaced by the save, as ever, and a line now says so; what a
// link leads to keeps its bytes. A file of the player's is replaced without a word.
TEST_F(ConfigFileTest, WhatStandsAtTheSettingsNameIsSaidWhenTheSaveReplacesIt) {
    writeFile("elsewhere/victim.txt", "keep");
    const std::string victim = std::filesystem::absolute("elsewhere/victim.txt").string();
    const std::string folder = std::filesystem::current_path().string();
    for (const planted::Plant p : planted::kAll) {
        if (p == planted::Plant::Folder || p == planted::Plant::EmptyFolder) continue;  // folders: left as they were
        SCOPED_TRACE(planted::nameOf(p));
        std::error_code ec;
        std::filesystem::remove("user.cfg", ec);
        int socketFd = -1;
        ASSERT_TRUE(planted::plant(p, folder + "/user.cfg", victim, &socketFd));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        // As root, another user's file is unreadable only to an ordinary player: the save runs as one.
        const bool asPlayer = ::geteuid() == 0;
        if (asPlayer) {
            (void)::chown(folder.c_str(), planted::kPlayerUser, planted::kPlayerUser);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            if (::dup2(out[1], 2) < 0) ::_exit(3);
            if (asPlayer && (::setgid(planted::kPlayerUser) != 0 || ::setuid(planted::kPlayerUser) != 0)) ::_exit(2);
            ConfigStore store;
            store.create("level", "3", true);
            ::_exit(store.save("user.cfg") ? 0 : 1);
        }
        ::close(out[1]);
        std::string said;
        char buf[512];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (socketFd >= 0) ::close(socketFd);
        if (asPlayer) (void)::chown(folder.c_str(), 0, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << said;
        EXPECT_EQ(readFile("user.cfg"), "level=3\n");
        EXPECT_EQ(readFile(victim), "keep");
        const bool ours = p == planted::Plant::HardLink;
        EXPECT_EQ(countLines(said, "Settings: "), ours ? 0 : 1) << said;
        if (!ours) EXPECT_NE(said.find("it is replaced by the settings file"), std::string::npos) << said;
        if (p == planted::Plant::SymbolicLink) EXPECT_NE(said.find("a symbolic link stands at"), std::string::npos) << said;
        if (p == planted::Plant::UnreadableFile) EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    }
}

class SettingsTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        platform::startBackend("headless");
        start();
    }
    void TearDown() override {
        stop();
        platform::stopBackend();
        ScratchFolderTest::TearDown();
    }
    // What start-up does for settings: defaults first, then the packs and the three files.
    void start() {
        engine_ = std::make_unique<Engine>();
        setEngine(engine_.get());
        engine_->createVar("displayWidth", "640", false);
        engine_->createVar("displayHeight", "480", false);
        engine_->createVar("fullscreen", "1", true);
        engine_->createVar("enableConsole", "0", false);
        std::snprintf(engine_->state().shortNameNarrow_, sizeof engine_->state().shortNameNarrow_, "%s", Engine::kShortName);
        services_.mountPacks(*engine_);
        services_.readSettingsFiles(*engine_);
    }
    void stop() {
        if (!engine_) return;
        services_.unmountPacks(*engine_);
        services_.writeUserSettings(*engine_);
        setEngine(nullptr);
        engine_.reset();
    }
    EngineServices services_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(SettingsTest, StartupFilesAndSaveMarks) {
    stop();
    writeFile("Pelmo/brask.cfg", "displayWidth=800\nbraskOnly=1\n");
    writeFile("Pelmo/game.cfg", "gameKey=5\n");
    writeFile("user.cfg", "gameKey=9\nlevel=7\nfullscreen=0\n");
    start();
    Engine& e = *engine_;
    e.createVar("level", "3", true);
    EXPECT_EQ(e.getVarInt("level"), 7);
    EXPECT_EQ(e.getVarInt("displayWidth"), 800);
    EXPECT_EQ(e.getVarInt("gameKey"), 9);
    EXPECT_FALSE(e.getVarBool("fullscreen"));
    e.setVarInt("neverCreated", 4);
    EXPECT_EQ(e.getVarInt("alsoMissing"), 0);
    EXPECT_EQ(narrow(e.getVarString("alsoMissing")), "");
    e.setVarSave("braskOnly", true);
    e.setVarFloat("soundVolume", 0.5f);  // never created: dropped
    stop();
    // Keys first met in brask.cfg or game.cfg stay unsaved even when user.cfg overrides them.
    EXPECT_EQ(readFile("user.cfg"), "fullscreen=0\nbraskOnly=1\nlevel=7\n");
}

TEST_F(SettingsTest, MissingFilesLeaveDefaultsAndShutdownCreatesUserCfg) {
    EXPECT_EQ(engine_->getVarInt("displayWidth"), 640);
    engine_->setVarInt("fullscreen", 0);
    stop();
    EXPECT_EQ(readFile("user.cfg"), "fullscreen=0\n");
    start();
    EXPECT_FALSE(engine_->getVarBool("fullscreen"));
}

TEST_F(SettingsTest, TheConsoleSwitchSurvivesExit) {
    struct Case {
        const char* name;
        const char* userCfg;
        const char* written;
    } cases[] = {
        {"turned on stays on", "enableConsole=1\n", "fullscreen=1\nenableConsole=1\n"},
        {"turned off is the default, not written", "enableConsole=0\n", "fullscreen=1\n"},
        {"absent stays absent", "", "fullscreen=1\n"},
    };
    for (const Case& c : cases) {
        stop();
        writeFile("user.cfg", c.userCfg);
        start();
        EXPECT_EQ(engine_->getVarBool("enableConsole"), std::string(c.userCfg) == "enableConsole=1\n") << c.name;
        stop();
        EXPECT_EQ(readFile("user.cfg"), c.written) << c.name;
        start();
    }
}

TEST_F(SettingsTest, SettingsFilesAreFoundInPacks) {
    stop();
    makePack("Pelmo0.apk", {{"Pelmo/game.cfg", "packed=12\r\n"}, {"Pelmo/configs/map1.cfg", "winScore=300\n"}});
    start();
    EXPECT_EQ(engine_->getVarInt("packed"), 12);
    ConfigStore level(&engine_->sceneHost());
    level.load("Pelmo/configs/map1.cfg");
    EXPECT_EQ(engine_->configGetInt(&level, "WINSCORE"), 300);
    EXPECT_EQ(narrow(engine_->configGetName(&level)), "Pelmo/configs/map1.cfg");
}

TEST_F(SettingsTest, FacadeConfigOperations) {
    Engine& e = *engine_;
    ConfigStore store(&e.sceneHost());
    store.create("score", "10", true);
    store.create("rate", "1.5", true);
    store.create("on", "0", true);
    store.create("title", "x", true);
    EXPECT_EQ(e.configGetInt(&store, "score"), 10);
    EXPECT_FLOAT_EQ(e.configGetFloat(&store, "rate"), 1.5f);
    e.configSetBool(&store, "on", true);
    EXPECT_TRUE(e.configGetBool(&store, "on"));
    e.configSetInt(&store, "score", 11);
    e.configSetFloat(&store, "rate", 2.0f);
    e.configSetString(&store, "title", "Top");
    EXPECT_EQ(narrow(e.configGetString(&store, "title")), "Top");
    e.configSetFileName(&store, "saved.cfg");
    ASSERT_TRUE(e.configSave(&store));
    EXPECT_EQ(readFile("saved.cfg"), "score=11\nrate=2.000000\non=1\ntitle=Top\n");
    EXPECT_EQ(e.configGetInt(nullptr, "score"), 0);
    EXPECT_FALSE(e.configSave(nullptr));
}

TEST(ConfigTokenizer, KeyAloneIsToldApart) {
    struct Case {
        const char* line;
        bool keyOnly;
    } cases[] = {
        {"quality", true},  {"quality\n", true},   {"quality\r\n", true}, {"  quality", true},
        {"quality=", false}, {"quality=3", false}, {"quality\t", false}, {"=quality", true},
    };
    for (const Case& c : cases) {
        char line[64];
        std::snprintf(line, sizeof line, "%s", c.line);
        FixedString key, value;
        bool keyOnly = !c.keyOnly;
        ASSERT_TRUE(parseConfigLine(line, key, value, &keyOnly)) << '"' << c.line << '"';
        EXPECT_EQ(keyOnly, c.keyOnly) << '"' << c.line << '"';
    }
}

TEST_F(ConfigFileTest, FileReadsAfterAByteOrderMarkAndBareNamesKeepValues) {
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        const char* expected;
    } cases[] = {
        {"mark before the first key", "\xEF\xBB\xBFquality=3\nwidth=800\n", "quality", "3"},
        {"mark on an empty first line", "\xEF\xBB\xBF\nquality=3\n", "quality", "3"},
        {"mark only at the start", "width=1\n\xEF\xBB\xBFquality=3\n", "\xEF\xBB\xBFquality", "3"},
        {"bare name keeps the value", "quality\n", "quality", "2"},
        {"bare name with CR LF", "quality\r\n", "quality", "2"},
        {"empty value still empties", "quality=\n", "quality", ""},
        {"bare name after a value", "quality=4\nquality\n", "quality", "4"},
        {"bare new name is created empty", "# note\n", "#note", ""},
    };
    for (const Case& c : cases) {
        writeFile("bom.cfg", c.text);
        ConfigStore store;
        store.create("quality", "2", true);
        store.setDefaultSave(true);
        store.load("bom.cfg");
        EXPECT_TRUE(store.has(c.key)) << c.name;
        EXPECT_STREQ(store.getString(c.key), c.expected) << c.name;
    }
    // Saved and read again, the setting survives the bare line.
    writeFile("user.cfg", "quality\n");
    ConfigStore store;
    store.create("quality", "2", true);
    store.load("user.cfg");
    ASSERT_TRUE(store.save("user.cfg"));
    EXPECT_EQ(readFile("user.cfg"), "quality=2\n");
}

// Each form of line reads alike wherever it stands: amid the file, where the usual "name=value"
// line is split in one look at the bytes after it, and as the file's last line, where it never is.
// Names are found in other capitals.
TEST_F(ConfigFileTest, EveryFormOfLineReadsAlikeAmidTheFileAndAtItsEnd) {
    const std::string key30(30, 'n'), value32(32, 'v');
    struct Case {
        const char* name;
        std::string line;  // without its line feed
        const char* key;   // nullptr: no setting
        std::string value;
    } cases[] = {
        {"usual", "ab=cd", "AB", "cd"},
        {"15 bytes", "abcdefg=1234567", "ABCDEFG", "1234567"},
        {"16 bytes", "abcdefgh=1234567", "abcdefgH", "1234567"},
        {"name of 16 bytes", "abcdefghijklmnop=1", "ABCDEFGHIJKLMNOP", "1"},
        {"name of 8 bytes", "abcdefgh=1", "ABCDEFGH", "1"},
        {"63 bytes", key30 + "=" + value32, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", value32},
        {"64 bytes", key30 + "=" + value32 + "w", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", value32 + "w"},
        {"blank in the name", "a b=1", "AB", "1"},
        {"blank before the value", "ab= 1", "AB", "1"},
        {"tab", "ab\t1", "AB", "1"},
        {"CR LF", "ab=1\r", "AB", "1"},
        {"two equals", "ab=1=2", "AB", "1"},
        {"equals first", "=ab=1", "AB", "1"},
        {"empty value", "ab=", "AB", ""},
        {"bare name", "ab", "AB", ""},
        {"control byte", "ab=\x01", nullptr, ""},
        {"delete", "ab=1\x7F", nullptr, ""},
        {"NUL", std::string("ab=1\0x", 6), "AB", "1"},
        {"Latin-1", "\xE9t\xE9=\xE0", "\xE9T\xE9", "\xE0"},
    };
    for (const Case& c : cases) {
        for (const bool last : {false, true}) {
            const std::string tail = last ? "" : "\ntail=" + std::string(70, 'x') + "\n";
            writeFile("forms.cfg", "first=1\n" + c.line + tail);
            ConfigStore store;
            store.load("forms.cfg");
            const std::string where = std::string(c.name) + (last ? " (last line)" : " (amid the file)");
            EXPECT_STREQ(store.getString("first"), "1") << where;
            EXPECT_EQ(store.count(), 1 + (c.key ? 1 : 0) + (last ? 0 : 1)) << where;
            if (!c.key) continue;
            EXPECT_TRUE(store.has(c.key)) << where;
            EXPECT_EQ(std::string(store.getString(c.key)), c.value) << where;
        }
    }
}

// Names read again hand the entry they name the later value (a bare name excepted) and take no
// place of their own: the entries after them close up in file order and are all still found, by
// name and by number, and a name made afterwards follows them.
TEST_F(ConfigFileTest, NamesReadAgainLeaveNoGapsAmongTheEntries) {
    writeFile("again.cfg", "a=1\nb=2\nA=3\nc=4\nb\nd=5\nB=6\nZ=9\ne=7\nc=8\n");
    ConfigStore store;
    store.create("z", "0", true);
    store.load("again.cfg");
    const std::pair<const char*, const char*> expected[] = {{"z", "9"}, {"a", "3"}, {"b", "6"},
                                                            {"c", "8"}, {"d", "5"}, {"e", "7"}};
    ASSERT_EQ(store.count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(store.entry(i).name(), expected[i].first) << i;
        EXPECT_EQ(store.entry(i).value(), expected[i].second) << i;
        EXPECT_STREQ(store.getString(expected[i].first), expected[i].second) << i;
    }
    store.create("f", "10", true);
    EXPECT_STREQ(store.getString("F"), "10");
    EXPECT_EQ(store.entry(6).name(), "f");
    EXPECT_STREQ(store.getString("E"), "7");
}

// A filing of many names stopped part way leaves the index as it was before it: the names filed
// earlier are all found, none of the stopped ones; filed again, every name is found once.
TEST(ConfigIndex, AFilingStoppedPartWayLeavesOnlyTheNamesBefore) {
    std::vector<std::string> names;
    std::vector<uint32_t> hashes;
    for (int i = 0; i < 20000; ++i) {
        names.push_back("name" + std::to_string(i));
        hashes.push_back(ConfigIndex::hashOf(names.back()));
    }
    ConfigIndex index;
    for (uint32_t i = 0; i < 100; ++i) index.add(hashes[i], i);
    const auto nameOf = [&](uint32_t n) { return std::string_view(names[n]); };
    const auto same = [&](uint32_t a, uint32_t b) { return names[a] == names[b]; };
    int found = 0;
    const auto count = [&](uint32_t, uint32_t) { ++found; };
    int asked = 0;
    EXPECT_FALSE(index.fileAll(hashes.data() + 100, 100, names.size() - 100, same, count, [&] { return ++asked > 3; }));
    for (uint32_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(index.find(names[i], hashes[i], nameOf), i < 100 ? i : ConfigIndex::kNone) << names[i];
    EXPECT_TRUE(index.fileAll(hashes.data() + 100, 100, names.size() - 100, same, count, [] { return false; }));
    for (uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(index.find(names[i], hashes[i], nameOf), i) << names[i];
    EXPECT_EQ(found, 0);
}

TEST_F(ConfigFileTest, ManyLinesAllRead) {
    // Every key distinct, so each line is looked up in a store that keeps growing.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i * 3) + "\n";
    text += "KEY17=again\n";
    writeFile("many.cfg", text);
    ConfigStore store;
    store.load("many.cfg");
    EXPECT_EQ(store.count(), 20000);
    EXPECT_EQ(store.getInt("key19999"), 59997);
    EXPECT_STREQ(store.getString("Key17"), "again");
    EXPECT_EQ(store.entry(17).name(), "key17");
    store.clear();
    EXPECT_FALSE(store.has("key1"));
    store.create("key1", "x", false);
    EXPECT_STREQ(store.getString("KEY1"), "x");
}

// 100,000 lines, every key new: each is read and saved back in file order.
TEST_F(ConfigFileTest, ALongFileReadsWholeAndSavesInFileOrder) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    writeFile("long.cfg", text);
    ConfigStore store;
    store.setDefaultSave(true);
    store.load("long.cfg");
    ASSERT_EQ(store.count(), 100000);
    EXPECT_FALSE(store.wasCutShort());
    ASSERT_TRUE(store.save("long.cfg"));
    EXPECT_EQ(readFile("long.cfg"), text);
}

// A store emptied after a reading a stop signal cut short holds whatever it reads next whole, and
// says so: its owner saves it again, where the cut one was kept from overwriting the file.
TEST_F(ConfigFileTest, AStoreClearedAfterAReadingCutShortReadsTheNextFileWhole) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "k" + std::to_string(i) + "=1\n";
    writeFile("long.cfg", text);
    ConfigStore store;
    platform::catchStopSignals();
    raise(SIGTERM);
    store.load("long.cfg");
    platform::releaseStopSignals();
    platform::catchStopSignals();
    platform::releaseStopSignals();
    ASSERT_TRUE(store.wasCutShort());
    store.clear();
    EXPECT_FALSE(store.wasCutShort()) << "an empty store is no part of any file";
    store.load("long.cfg");
    EXPECT_FALSE(store.wasCutShort());
    EXPECT_EQ(store.count(), 10000);
}

void stopWhenTheSizeIsSaid(const char* line) {
    if (std::strstr(line, "is larger than the")) raise(SIGTERM);
}

// A stop signal before or during the read of a long user.cfg ends the read at once (no more than a
// few thousand lines are taken); the partial store then leaves the player's file alone, and the
// next start reads it whole.
TEST_F(SettingsTest, AStopSignalCutsALongUserFileShortAndKeepsTheFileWhole) {
    struct Case {
        const char* name;
        size_t bytes;  // the file's size, from lines of short keys
        bool during;   // the signal comes once the read has begun (when the file's size is said)
    } cases[] = {
        {"before the read", 600000, false},
        {"during the read of a file over the limit", (size_t(8) << 20) + 100, true},
    };
    for (const Case& c : cases) {
        stop();
        std::string text;
        int lines = 0;
        while (text.size() < c.bytes) text += "k" + std::to_string(lines++) + "=1\n";
        writeFile("user.cfg", text);
        platform::catchStopSignals();
        if (c.during)
            reports::setDebugSink(stopWhenTheSizeIsSaid);
        else
            raise(SIGTERM);
        start();
        reports::setDebugSink(nullptr);
        const ConfigStore& store = engine_->settings();
        const bool cut = store.wasCutShort();
        const int read = store.count();
        stop();
        platform::releaseStopSignals();
        platform::catchStopSignals();
        platform::releaseStopSignals();
        EXPECT_TRUE(cut) << c.name;
        EXPECT_LT(read, 5000) << c.name;
        EXPECT_EQ(readFile("user.cfg"), text) << c.name << ": the partial store was saved over the player's file";
        start();
        EXPECT_FALSE(engine_->settings().wasCutShort()) << c.name;
        EXPECT_EQ(engine_->getVarInt("k1000"), 1) << c.name;
    }
}

// A user.cfg of short keys just under the size limit, to which the game adds its own: the first
// exit writes it back within the limit, and from then on a start and an exit with nothing changed
// leave the file as it is (the same file, never rewritten).
TEST_F(SettingsTest, AFileAtTheLimitIsWrittenBackOnceAndThenLeftAlone) {
    auto inode = [](const char* path) {
        struct stat st {};
        return ::stat(path, &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
    };
    stop();
    std::string text;
    for (int i = 0;; ++i) {
        const std::string line = "k" + std::to_string(i) + "=1\n";
        if (text.size() + line.size() > ConfigStore::kMaxFileBytes) break;
        text += line;
    }
    writeFile("user.cfg", text);
    start();
    engine_->setVarInt("fullscreen", 0);
    stop();
    const std::string first = readFile("user.cfg");
    EXPECT_LE(first.size(), size_t(ConfigStore::kMaxFileBytes));
    EXPECT_EQ(first.rfind("fullscreen=0\n", 0), 0u) << "the game's own setting comes first";
    const long long written = inode("user.cfg");
    for (int run = 0; run < 2; ++run) {
        start();
        stop();
        EXPECT_EQ(inode("user.cfg"), written) << "run " << run << ": an unchanged store rewrote the file";
        EXPECT_EQ(readFile("user.cfg"), first) << "run " << run;
    }
}

TEST_F(SettingsTest, AFailedSaveIsReportedAndTheOldFileKept) {
    engine_->setVarInt("fullscreen", 0);
    writeFile("user.cfg", "fullscreen=1\n");
    DebugLines debug;
    // Standard error goes to a pipe here: a file capturing it could not grow either.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::fflush(stderr);
    const int savedStderr = ::dup(2);
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[1]);
    {
        NoFileGrowth full;  // the new file cannot be written
        stop();
    }
    ::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    std::string err;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) err.append(chunk, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    EXPECT_EQ(readFile("user.cfg"), "fullscreen=1\n");
    EXPECT_NE(err.find("\"user.cfg\" could not be saved"), std::string::npos) << err;
    // The system's reason, once: the file could not grow.
    const std::string reason = std::string("could not be saved: ") + std::strerror(EFBIG) + ";";
    EXPECT_NE(err.find(reason), std::string::npos) << err;
    EXPECT_EQ(err.find(std::strerror(EFBIG)), err.rfind(std::strerror(EFBIG))) << err;
    ASSERT_EQ(debug.lines().size(), 1u);
    EXPECT_TRUE(debug.contains("could not be saved"));
}

TEST_F(SettingsTest, SettingsFromFilesAreHeldToWorkableRanges) {
    struct Case {
        const char* line;
        const char* key;
        int expected;
        bool reported;
    } cases[] = {
        {"displayWidth=100000", "displayWidth", 8192, true},
        {"displayWidth=2147483647", "displayWidth", 8192, true},
        // Never below the game's own picture (640 x 480 here): a smaller frame would cut it.
        {"displayWidth=-5", "displayWidth", 640, true},
        {"displayWidth=320", "displayWidth", 640, true},
        {"displayWidth=1024", "displayWidth", 1024, false},
        {"displayHeight=99999999999", "displayHeight", 8192, true},
        {"displayHeight=10", "displayHeight", 480, true},
        {"framerate=2147483647", "framerate", 1000, true},
        {"framerate=-1", "framerate", 0, true},
        {"framerate=0", "framerate", 0, false},
        {"framerate=60", "framerate", 60, false},
        {"scratchWidth=100000", "scratchWidth", 4096, true},
        {"scratchHeight=-1", "scratchHeight", 0, true},
    };
    for (const Case& c : cases) {
        stop();
        writeFile("user.cfg", std::string(c.line) + "\n");
        DebugLines debug;
        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(engine_->getVarInt(c.key), c.expected) << c.line;
        EXPECT_EQ(!err.empty(), c.reported) << c.line << ": " << err;
        EXPECT_EQ(debug.lines().size(), c.reported ? 1u : 0u) << c.line;
        if (c.reported) EXPECT_NE(err.find(c.key), std::string::npos) << err;
    }
}

// The game's size is held to the part of the display a window can take, and in full screen, where
// the game covers the panels, to the whole display. On a display smaller than the game's own
// picture the frame keeps the picture's size, so that the platform scales the whole picture down
// into the display (a frame held to the display would cut it); a size asked beyond the picture is
// held to the picture there.
TEST_F(SettingsTest, TheDisplaySizeIsHeldToTheUsableAreaOrInFullScreenToTheDisplay) {
    struct Case {
        const char* settings;
        int displayWidth, displayHeight, usableHeight;  // the usable area is as wide as the display
        int width, height;
        bool reported;
    } cases[] = {
        {"fullscreen=1\ndisplayWidth=1024\ndisplayHeight=768\n", 1024, 768, 738, 1024, 768, false},
        {"fullscreen=0\ndisplayWidth=1024\ndisplayHeight=768\n", 1024, 768, 738, 1024, 738, true},
        {"fullscreen=1\ndisplayWidth=4000\ndisplayHeight=4000\n", 1024, 768, 738, 1024, 768, true},
        {"fullscreen=0\ndisplayWidth=800\ndisplayHeight=600\n", 1024, 768, 738, 800, 600, false},
        {"fullscreen=1\n", 512, 384, 354, 640, 480, false},
        {"fullscreen=0\n", 512, 384, 354, 640, 480, false},
        // Never below the game's own picture: a smaller frame would cut it.
        {"fullscreen=1\ndisplayWidth=600\ndisplayHeight=400\n", 512, 384, 354, 640, 480, true},
        {"fullscreen=0\ndisplayWidth=320\ndisplayHeight=200\n", 1024, 768, 738, 640, 480, true},
        {"fullscreen=1\ndisplayWidth=4000\ndisplayHeight=4000\n", 512, 384, 354, 640, 480, true},
    };
    platform::HeadlessBackend* backend = platform::headlessBackend();
    ASSERT_NE(backend, nullptr);
    for (const Case& c : cases) {
        stop();
        backend->displayWidth = backend->usableWidth = c.displayWidth;
        backend->displayHeight = c.displayHeight;
        backend->usableHeight = c.usableHeight;  // a 30-pixel panel
        // The game's own picture, as its data gives it.
        writeFile("Pelmo/brask.cfg", "displayWidth=640\ndisplayHeight=480\n");
        writeFile("user.cfg", c.settings);
        DebugLines debug;
        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(engine_->getVarInt("displayWidth"), c.width) << c.settings << c.displayWidth;
        EXPECT_EQ(engine_->getVarInt("displayHeight"), c.height) << c.settings << c.displayWidth;
        EXPECT_EQ(!debug.lines().empty(), c.reported) << c.settings << c.displayWidth << err;
        // A size asked beyond the picture on a smaller display says why it was held to the picture.
        if (c.reported && c.displayWidth < 640 && std::string(c.settings).find("=4000") != std::string::npos)
            EXPECT_NE(err.find("scaled down to fit"), std::string::npos) << err;
    }
    backend->displayWidth = backend->displayHeight = backend->usableWidth = backend->usableHeight = 0;
}

// The volumes a hand-edited "user.cfg" gives, through a real start-up and shutdown: no number and
// the infinities are held as values out of range are (to the default or the range's end), said on
// standard error, and written back held.
class VolumeSettingsTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        platform::startBackend("headless");
    }
    void TearDown() override {
        platform::stopBackend();
        ScratchFolderTest::TearDown();
    }
};

TEST_F(VolumeSettingsTest, VolumesThatAreNoNumberOrInfiniteAreHeldAndWrittenBackHeld) {
    struct Case {
        const char* line;
        const char* key;
        float held;
        const char* written;
        bool reported;
    } cases[] = {
        {"musicVolume=nan", "musicVolume", 0.3f, "musicVolume=0.300000", true},
        {"musicVolume=NAN", "musicVolume", 0.3f, "musicVolume=0.300000", true},
        {"musicVolume=inf", "musicVolume", 1.0f, "musicVolume=1.000000", true},
        {"musicVolume=-inf", "musicVolume", 0.0f, "musicVolume=0.000000", true},
        {"musicVolume=infinity", "musicVolume", 1.0f, "musicVolume=1.000000", true},
        {"musicVolume=2.5", "musicVolume", 1.0f, "musicVolume=1.000000", true},
        {"musicVolume=-0.5", "musicVolume", 0.0f, "musicVolume=0.000000", true},
        {"musicVolume=0.5", "musicVolume", 0.5f, "musicVolume=0.500000", false},
        {"musicVolume=abc", "musicVolume", 0.3f, "musicVolume=0.300000", true},
        {"musicVolume=", "musicVolume", 0.3f, "musicVolume=0.300000", true},
        {"soundVolume=loud", "soundVolume", 0.7f, "soundVolume=0.700000", true},
        {"soundVolume=nan", "soundVolume", 0.7f, "soundVolume=0.700000", true},
        {"soundVolume=-nan", "soundVolume", 0.7f, "soundVolume=0.700000", true},
        {"soundVolume=inf", "soundVolume", 1.0f, "soundVolume=1.000000", true},
        {"soundVolume=-inf", "soundVolume", 0.0f, "soundVolume=0.000000", true},
        {"soundVolume=1.5", "soundVolume", 1.0f, "soundVolume=1.000000", true},
        {"soundVolume=0.25", "soundVolume", 0.25f, "soundVolume=0.250000", false},
    };
    for (const Case& c : cases) {
        writeFile("user.cfg", std::string(c.line) + "\n");
        testing::internal::CaptureStderr();
        {
            Engine e;
            setEngine(&e);
            e.startup();
            const float inForce =
                std::strcmp(c.key, "soundVolume") == 0 ? e.soundGetMasterVolume() : e.musicGetMasterVolume();
            EXPECT_FLOAT_EQ(inForce, c.held) << c.line;
            EXPECT_FLOAT_EQ(e.getVarFloat(c.key), c.held) << c.line;
            e.shutdown();
            setEngine(nullptr);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(err, c.key), c.reported ? 1 : 0) << c.line << ": " << err;
        const std::string written = readFile("user.cfg");
        EXPECT_NE(written.find(std::string(c.written) + "\n"), std::string::npos) << c.line << ": " << written;
    }
}

// A volume set by a console command is stored as given; the file still gets it held.
TEST_F(VolumeSettingsTest, AVolumeSetAtRunTimeIsWrittenBackHeld) {
    const struct {
        const char* name;
        float volume;
        const char* written;
    } cases[] = {
        {"no number", std::nanf(""), "musicVolume=0.300000"},
        {"infinite", std::numeric_limits<float>::infinity(), "musicVolume=1.000000"},
        {"above full", 2.0f, "musicVolume=1.000000"},
        {"in range", 0.75f, "musicVolume=0.750000"},
    };
    for (const auto& c : cases) {
        std::remove("user.cfg");
        testing::internal::CaptureStderr();
        {
            Engine e;
            setEngine(&e);
            e.startup();
            e.musicSetMasterVolume(c.volume);
            e.shutdown();
            setEngine(nullptr);
        }
        testing::internal::GetCapturedStderr();
        const std::string written = readFile("user.cfg");
        EXPECT_NE(written.find(std::string(c.written) + "\n"), std::string::npos) << c.name << ": " << written;
    }
}

}  // namespace
