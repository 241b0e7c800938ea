// The resource lookup (base folder, numbered folders, packs), resource file windows, path
// resolution, and the facade's existence checks and plain file operations.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "engine/files/ResFile.h"
#include "anim_support.h"
#include "files_test_support.h"
#include "platform/Backends.h"
#include "tests/FifoOpenWatch.h"

namespace {

using ResFileTest = ScratchFolderTest;

constexpr int64_t kSecond = 1'000'000'000;

// The run folder as the lookup's listing sees it, moved by the tests instead of waiting: the
// clock runs `ahead` nanoseconds past the real one, or stands at `now`; with `coarse` the folder's
// change time reads `changedSecond` whole, as a file system that keeps whole seconds shows every
// change made within that second.
//
// A clock run ahead must take the file system's times along: a change made after the clock moved
// on falls, on a real disk, in a later time step than the changes before it, but this disk's
// clock did not move, and one that keeps whole (or two) seconds would leave the folder's change
// time as it was. So while the clock runs ahead, a change of the folder's entries (or of its real
// change time) is given the moved clock's time, in the file system's steps; `wholeSeconds` makes
// the disk's own times whole seconds, as such a file system keeps them.
struct FolderView {
    int64_t ahead = 0;
    int64_t now = -1;  // below 0: the real clock plus `ahead`
    bool coarse = false;
    time_t changedSecond = 0;
    bool wholeSeconds = false;
    // What the last status saw of the folder, and the change time it was given.
    std::string lastPath;
    std::string lastEntries;
    timespec lastReal{};
    timespec shown{};
};
FolderView g_view;

int64_t viewNow() {
    if (g_view.now >= 0) return g_view.now;
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int64_t>(t.tv_sec) * kSecond + t.tv_nsec + g_view.ahead;
}

// The folder's entries with their kinds, sorted: what any change of them changes.
std::string entriesOf(const char* path) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path)) {
        while (const dirent* e = ::readdir(d)) names.push_back(std::string(e->d_name) + '/' + std::to_string(e->d_type));
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += n + '\n';
    return all;
}

int viewStatus(const char* path, struct stat* out) {
    const int result = ::stat(path, out);
    if (result != 0) return result;
    if (g_view.wholeSeconds) out->st_ctim.tv_nsec = 0;
    if (g_view.coarse) {
        out->st_ctim = timespec{g_view.changedSecond, 0};
        return result;
    }
    if (g_view.ahead == 0) return result;
    const std::string entries = entriesOf(path);
    const bool first = g_view.lastPath != path;
    if (first) {
        g_view.shown = out->st_ctim;
    } else if (entries != g_view.lastEntries || out->st_ctim.tv_sec != g_view.lastReal.tv_sec ||
               out->st_ctim.tv_nsec != g_view.lastReal.tv_nsec) {
        const int64_t at = viewNow();
        g_view.shown = timespec{static_cast<time_t>(at / kSecond), g_view.wholeSeconds ? 0 : static_cast<long>(at % kSecond)};
    }
    g_view.lastPath = path;
    g_view.lastEntries = entries;
    g_view.lastReal = out->st_ctim;
    out->st_ctim = g_view.shown;
    return result;
}

const PackSet::FolderProbe kView{&viewStatus, &viewNow};

// Every case runs on a file system with nanosecond times and on one with whole-second times.
class ResFileViewTest : public ScratchFolderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        g_view = FolderView{};
        g_view.wholeSeconds = GetParam();
        PackSet::setFolderProbe(&kView);
    }
    void TearDown() override {
        PackSet::setFolderProbe(nullptr);
        ScratchFolderTest::TearDown();
    }
};

std::string readAll(ResFile* f) {
    std::string out;
    char buf[64];
    size_t n;
    while ((n = f->read(buf, 1, sizeof buf)) > 0) out.append(buf, n);
    return out;
}

// The one sprite the run-folder tests look up, as the set serves it now; "none" when it serves none.
std::string readSprite(PackSet& packs) {
    ResFile* f = packs.open("/sprites/a.spr", "rb");
    if (!f) return "none";
    std::string text = readAll(f);
    f->close();
    return text;
}

TEST_F(ResFileTest, LookupPrecedence) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> looseFiles;  // path, content
        std::vector<std::pair<int, std::string>> packs;               // pack number, key
        const char* expected;                                         // null: not found
    };
    const std::string key = "Pelmo/sprites/a.spr";
    const Case cases[] = {
        {"loose over numbered and pack", {{key, "loose"}, {"Pelmo3/sprites/a.spr", "numbered3"}}, {{0, key}}, "loose"},
        {"numbered over pack", {{"Pelmo3/sprites/a.spr", "numbered3"}}, {{0, key}}, "numbered3"},
        {"lower number first", {{"Pelmo7/sprites/a.spr", "numbered7"}, {"Pelmo3/sprites/a.spr", "numbered3"}}, {}, "numbered3"},
        {"folder 7 when 0 to 6 lack it", {{"Pelmo7/sprites/a.spr", "numbered7"}, {"Pelmo0/sprites/b.spr", "other"}}, {}, "numbered7"},
        {"pack when no folder has it", {}, {{0, key}}, "pack0"},
        {"pack 3 without packs 0 to 2", {}, {{3, key}}, "pack3"},
        {"earlier pack first", {}, {{3, key}, {0, key}}, "pack0"},
        {"pack key without case", {}, {{0, "PELMO/Sprites/A.SPR"}}, "pack0"},
        {"loose name without case", {{"pelmo/SPRITES/a.SPR", "loose"}}, {}, "loose"},
        {"nowhere", {{"Pelmo/sprites/b.spr", "other"}}, {{0, "Pelmo/sprites/b.spr"}}, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string sub = "case" + std::to_string(n++);
        std::filesystem::create_directory(sub);
        std::filesystem::current_path(sub);
        for (const auto& [path, content] : c.looseFiles) writeFile(path, content);
        for (const auto& [number, packKey] : c.packs)
            makePack("Pelmo" + std::to_string(number) + ".apk", {{packKey, "pack" + std::to_string(number)}});
        {
            PackSet packs;
            packs.mount("Pelmo");
            ResFile* f = packs.open("/sprites/a.spr", "rb");
            if (!c.expected) {
                EXPECT_EQ(f, nullptr) << c.label;
            } else {
                ASSERT_NE(f, nullptr) << c.label;
                EXPECT_EQ(readAll(f), c.expected) << c.label;
                EXPECT_EQ(f->inPack(), std::string(c.expected).rfind("pack", 0) == 0) << c.label;
                f->close();
            }
            EXPECT_EQ(packs.openCount(), 0) << c.label;
        }
        std::filesystem::current_path(folder_);
    }
}

// The listing of the run folder that spares each lookup a search is kept while the folder does
// not change: a loose folder made, renamed or removed afterwards is still seen at the next lookup,
// and a file named like the folder (the program beside its packs) holds nothing below it.
TEST_P(ResFileViewTest, LooseFoldersMadeOrRemovedAfterALookupAreSeenByTheNext) {
    writeFile("Pelmo", "the program");
    makePack("Pelmo0.apk", {{"Pelmo/sprites/a.spr", "pack"}});
    // The folder's last change made long enough ago that a listing of it may be kept.
    const auto settle = [] { g_view.ahead += 3 * kSecond; };
    settle();
    PackSet packs;
    packs.mount("Pelmo");
    const auto read = [&] { return readSprite(packs); };
    EXPECT_EQ(read(), "pack");
    EXPECT_EQ(read(), "pack");
    writeFile("PELMO4/sprites/a.spr", "numbered");
    EXPECT_EQ(read(), "numbered");
    std::filesystem::rename("PELMO4", "pelmo_old");
    settle();
    EXPECT_EQ(read(), "pack");
    std::filesystem::rename("pelmo_old", "peLMO2");
    EXPECT_EQ(read(), "numbered");
    settle();
    std::filesystem::remove_all("peLMO2");
    EXPECT_EQ(read(), "pack");
    // Unpackers and copies set a folder's modification time back: a folder made that way is seen too.
    settle();
    EXPECT_EQ(read(), "pack");
    struct stat before {};
    ASSERT_EQ(::stat(".", &before), 0);
    writeFile("pelmo/sprites/a.spr", "restored");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, ".", times, 0), 0);
    EXPECT_EQ(read(), "restored");
    settle();
    std::filesystem::remove_all("pelmo");
    ASSERT_EQ(::utimensat(AT_FDCWD, ".", times, 0), 0);
    EXPECT_EQ(read(), "pack");
    // A link counts as the folder it may point at, whenever that comes to be: its target appears
    // without a change to the run folder itself.
    std::filesystem::create_directory("store");
    std::filesystem::create_directory_symlink("store/target", "pelmo1");
    settle();
    EXPECT_EQ(read(), "pack");
    writeFile("store/target/sprites/a.spr", "linked");
    EXPECT_EQ(read(), "linked");
}

// Entries read the mounted pack through one shared descriptor at positions of their own: a pack
// mounted afresh (or a pack file replaced on disk) leaves an entry already open reading the file
// it was opened from.
TEST_F(ResFileTest, AnOpenEntryReadsThePackItCameFromWhateverHappensToTheMount) {
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", "first pack, entry a"}, {"Pelmo/b.txt", "first pack, entry b"}});
    PackSet packs;
    packs.mount("Pelmo");
    ResFile* a = packs.open("/a.txt", "r");
    ResFile* b = packs.open("/b.txt", "r");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    char head[6] = {};
    ASSERT_EQ(a->read(head, 1, 5), 5u);
    std::filesystem::remove("Pelmo0.apk");
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", "second"}});
    packs.mount("Pelmo");
    EXPECT_EQ(std::string(head) + readAll(a), "first pack, entry a");
    EXPECT_EQ(readAll(b), "first pack, entry b");
    a->close();
    b->close();
    ResFile* again = packs.open("/a.txt", "r");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(readAll(again), "second");
    again->close();
    EXPECT_EQ(packs.open("/b.txt", "r"), nullptr);
}

TEST_F(ResFileTest, PlainLookupUsesTheNameAsGiven) {
    writeFile("user.cfg", "u");
    makePack("Pelmo0.apk", {{"Pelmo/brask.cfg", "b"}});
    PackSet packs;
    packs.mount("Pelmo");
    ResFile* f = packs.openPlain("user.cfg", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(f), "u");
    f->close();
    f = packs.openPlain("Pelmo/brask.cfg", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(f), "b");
    f->close();
    // The typed lookup puts the base folder first, so the same file is "/brask.cfg" there.
    EXPECT_TRUE(packs.exists("/brask.cfg"));
    EXPECT_EQ(packs.openPlain("brask.cfg", "r"), nullptr);
}

TEST_F(ResFileTest, PackedEntryIsAWindowOnItsPack) {
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", "line1\nline2\n"}, {"Pelmo/b.txt", "12 34 next"}});
    PackSet packs;
    packs.mount("Pelmo");
    ResFile* a = packs.open("/a.txt", "r");
    ResFile* b = packs.open("/b.txt", "r");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(packs.openCount(), 2);
    EXPECT_TRUE(a->inPack());
    EXPECT_STREQ(a->packName(), "Pelmo0.apk");
    EXPECT_STREQ(a->name(), "Pelmo/a.txt");
    EXPECT_EQ(a->offset(), 12u + 2 * 272);
    EXPECT_EQ(a->length(), 12u);
    EXPECT_EQ(a->position(), 0u);

    // Interleaved reads of two entries of one pack do not disturb each other.
    char line[64];
    ASSERT_NE(a->readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line1\n");
    int x = 0, y = 0;
    char word[16] = {};
    EXPECT_EQ(b->scanf("%d %d %15s", &x, &y, word), 3);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_STREQ(word, "next");
    EXPECT_EQ(b->scanf("%15s", word), EOF);
    EXPECT_EQ(a->remaining(), 6u);
    ASSERT_NE(a->readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line2\n");
    // The next entry's bytes follow in the pack file, yet the window ends here.
    EXPECT_EQ(a->readLine(line, sizeof line), nullptr);
    EXPECT_TRUE(a->atEnd());
    EXPECT_EQ(a->remaining(), 0u);
    char buf[4];
    EXPECT_EQ(a->read(buf, 1, sizeof buf), 0u);
    a->close();
    b->close();
    EXPECT_EQ(packs.openCount(), 0);
}

TEST_F(ResFileTest, ReadCountsWholeItemsInsideTheWindow) {
    makePack("Pelmo0.apk", {{"Pelmo/a.bin", "abcdefg"}, {"Pelmo/z.bin", "zzzz"}});
    PackSet packs;
    packs.mount("Pelmo");
    ResFile* f = packs.open("/a.bin", "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(f->read(buf, 2, 8), 3u);  // three whole pairs, the odd byte is not an item
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    f->close();
}

TEST_F(ResFileTest, LooseFileWindowIsTheWholeFile) {
    writeFile("Pelmo/text/a.atx", "hello");
    PackSet packs;
    packs.mount("Pelmo");
    ResFile* f = packs.open("/text/a.atx", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->inPack());
    EXPECT_EQ(f->offset(), 0u);
    EXPECT_EQ(f->length(), 5u);
    EXPECT_EQ(f->remaining(), 5u);
    EXPECT_EQ(readAll(f), "hello");
    EXPECT_TRUE(f->atEnd());
    f->close();
}

TEST_F(ResFileTest, FormattedWriteGoesToTheFile) {
    std::filesystem::create_directory("Pelmo");
    PackSet packs;
    packs.mount("Pelmo");
    ResFile* f = packs.open("/out.txt", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->printf("%s=%d\n", "level", 7), 8);
    f->close();
    EXPECT_EQ(readFile("Pelmo/out.txt"), "level=7\n");
}

TEST_F(ResFileTest, NamesLeavingTheBaseFolderAreRefused) {
    writeFile("secret.txt", "s");
    writeFile("Pelmo/sprites/a.spr", "a");
    PackSet packs;
    packs.mount("Pelmo");
    EXPECT_EQ(packs.open("/../secret.txt", "r"), nullptr);
    EXPECT_EQ(packs.open("/sprites/../../secret.txt", "r"), nullptr);
    std::string path;
    EXPECT_FALSE(packs.resolvePath("/../secret.txt", path));
    EXPECT_TRUE(packs.exists("/sprites/../sprites/a.spr"));
}

TEST_F(ResFileTest, FoldersAreNotResources) {
    std::filesystem::create_directories("Pelmo/sprites/dir.spr");
    PackSet packs;
    packs.mount("Pelmo");
    EXPECT_FALSE(packs.exists("/sprites/dir.spr"));
}

TEST_F(ResFileTest, PathResolution) {
    writeFile("Pelmo/sounds/a.wav", "a");
    writeFile("Pelmo2/sounds/b.wav", "b");
    makePack("Pelmo0.apk", {{"Pelmo/sounds/c.wav", "c"}});
    PackSet packs;
    packs.mount("Pelmo");
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"/sounds/a.wav", "Pelmo/sounds/a.wav"},
        {"/sounds/b.wav", "Pelmo2/sounds/b.wav"},
        {"/sounds/C.WAV", "Pelmo0.apk/Pelmo/sounds/c.wav"},
        {"/sounds/none.wav", nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(packs.resolvePath(c.name, out), c.expected != nullptr) << c.name;
        if (c.expected) {
            EXPECT_EQ(out, c.expected) << c.name;
        }
    }
}

TEST_F(ResFileTest, UnmountClosesFilesStillOpen) {
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", "a"}});
    writeFile("Pelmo/b.txt", "b");
    PackSet packs;
    packs.mount("Pelmo");
    ASSERT_NE(packs.open("/a.txt", "r"), nullptr);
    ASSERT_NE(packs.open("/b.txt", "r"), nullptr);
    EXPECT_EQ(packs.openCount(), 2);
    packs.unmountAll();
    EXPECT_EQ(packs.openCount(), 0);
    EXPECT_EQ(packs.packCount(), 0);
    EXPECT_FALSE(packs.exists("/a.txt"));
}

class EngineFilesTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        platform::startBackend("headless");
        engine_ = std::make_unique<Engine>();
        setEngine(engine_.get());
    }
    void TearDown() override {
        setEngine(nullptr);
        engine_.reset();
        platform::stopBackend();
        ScratchFolderTest::TearDown();
    }
    std::unique_ptr<Engine> engine_;
};

TEST_F(EngineFilesTest, ExistenceChecks) {
    makePack("Pelmo0.apk", {{"Pelmo/images/a.tga", "t"}, {"Pelmo/configs/map1.cfg", "x=1"}});
    writeFile("Pelmo/anims/walk.anm", "w");
    writeFile("plain.txt", "p");
    std::snprintf(engine_->state().shortNameNarrow_, sizeof engine_->state().shortNameNarrow_, "%s", Engine::kShortName);
    EngineServices services;
    services.mountPacks(*engine_);
    Engine& e = *engine_;
    EXPECT_TRUE(e.resourceExists("/images/a.tga"));
    EXPECT_FALSE(e.fileExists("Pelmo/images/a.tga")) << "fileExists never looks in packs";
    EXPECT_TRUE(e.fileExists("plain.txt"));
    EXPECT_TRUE(e.fileExists("PLAIN.TXT"));
    EXPECT_FALSE(e.fileExists("Pelmo"));
    EXPECT_FALSE(e.fileExists("absent.txt"));
    EXPECT_TRUE(e.animExists("walk"));
    EXPECT_FALSE(e.animExists("run"));
    EXPECT_TRUE(e.configExists("map1"));
    EXPECT_FALSE(e.configExists("map2"));
    // Engine-wide resource files go through the same packs.
    ResFile* f = ResFile::open("/configs/map1.cfg", "r");
    ASSERT_NE(f, nullptr);
    f->close();
}

TEST_F(EngineFilesTest, PlainFileOperations) {
    Engine& e = *engine_;
    EXPECT_TRUE(e.makeDirectory("saves"));
    EXPECT_TRUE(e.makeDirectory("saves"));  // already there
    EXPECT_TRUE(std::filesystem::is_directory("saves"));
    std::FILE* f = e.fileOpen("saves/slot.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(e.fileWrite(f, "abcdef", 6), 1);
    e.fileClose(f);
    f = e.fileOpen("Saves/SLOT.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(e.fileSeek(f, 2), 0);
    char buf[4] = {};
    EXPECT_EQ(e.fileRead(f, buf, 3), 1);
    EXPECT_STREQ(buf, "cde");
    EXPECT_EQ(e.fileRead(f, buf, 3), 0);  // only one byte left: no whole item
    e.fileClose(f);
    EXPECT_EQ(e.fileOpen("missing.bin", "rb"), nullptr);
}

TEST_F(EngineFilesTest, AWriteLostAtCloseIsReported) {
    Engine& e = *engine_;
    struct Case {
        const char* name;
        const char* path;
        bool reported;
    } cases[] = {
        {"full disk", "/dev/full", true},  // every write fails with "no space left"
        {"ordinary file", "ok.bin", false},
    };
    for (const Case& c : cases) {
        DebugLines debug;
        std::FILE* f = std::fopen(c.path, "wb");
        ASSERT_NE(f, nullptr) << c.name;
        // Buffered: the write itself succeeds, the loss shows only when the buffer is flushed.
        EXPECT_EQ(e.fileWrite(f, "abcdef", 6), 1) << c.name;
        e.fileClose(f);
        ASSERT_EQ(debug.lines().size(), c.reported ? 1u : 0u) << c.name;
        if (c.reported) EXPECT_TRUE(debug.contains("fileClose")) << debug.lines()[0];
    }
}

// What a script names is read or written only when it is a regular file (or a link to one): a
// named pipe would hold the game until its other end opens, a folder is no file.
TEST_F(EngineFilesTest, ScriptFilesAreRegularFilesOnly) {
    Engine& e = *engine_;
    writeFile("real.txt", "abc");
    std::filesystem::create_directory("folder.txt");
    std::filesystem::create_symlink("real.txt", "link.txt");
    const struct {
        const char* name;
        const char* path;
        bool pipe;
        bool file;
    } cases[] = {
        {"a named pipe", "pipe.txt", true, false},
        {"a folder", "folder.txt", false, false},
        {"a regular file", "real.txt", false, true},
        {"a link to a regular file", "link.txt", false, true},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        if (c.pipe) std::filesystem::remove(c.path, ec);
        {
            // A writer waits at the pipe, so a read that opens it is served and seen, never stuck.
            std::unique_ptr<FifoOpenWatch> watch;
            if (c.pipe) {
                watch = std::make_unique<FifoOpenWatch>(c.path);
                ASSERT_TRUE(watch->Made()) << c.name;
            }
            EXPECT_EQ(e.fileExists(c.path), c.file) << c.name;
            std::FILE* r = e.fileOpen(c.path, "rb");
            EXPECT_EQ(r != nullptr, c.file) << c.name;
            if (r) e.fileClose(r);
            if (watch) EXPECT_FALSE(watch->StopAndAskOpened()) << c.name << ": the pipe was opened to read";
        }
        // A reader holds the pipe open, so a write that opened it would go into it, not wait.
        int reader = -1;
        if (c.pipe) {
            std::filesystem::remove(c.path, ec);
            ASSERT_EQ(::mkfifo(c.path, 0644), 0) << c.name;
            reader = ::open(c.path, O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0) << c.name;
        }
        std::FILE* w = e.fileOpen(c.path, "ab");
        EXPECT_EQ(w != nullptr, c.file) << c.name;
        if (w) {
            EXPECT_EQ(e.fileWrite(w, "d", 1), 1) << c.name;
            e.fileClose(w);
        }
        if (reader >= 0) {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << c.name << ": a write went into the pipe";
            ::close(reader);
        }
    }
    EXPECT_EQ(readFile("real.txt"), "abcdd");  // written once directly and once through the link
}

TEST_F(EngineFilesTest, PlainFilesStayInTheWorkingFolder) {
    Engine& e = *engine_;
    EXPECT_EQ(e.fileOpen("../escape.txt", "w"), nullptr);
    EXPECT_EQ(e.fileOpen("/tmp/escape.txt", "w"), nullptr);
    EXPECT_FALSE(e.makeDirectory("../escape"));
    EXPECT_FALSE(std::filesystem::exists("../escape.txt"));
}

// The kept listing is the lazy path: lookups in a settled, unchanged run folder list it once, not
// once per lookup, whatever they ask for (loose roots present, missing or named like a file).
TEST_P(ResFileViewTest, LookupsInAnUnchangedRunFolderListItOnce) {
    writeFile("pelmo5", "a file named like a numbered folder");
    writeFile("Pelmo/sprites/a.spr", "loose");
    writeFile("Pelmo2/sprites/b.spr", "numbered");
    makePack("Pelmo0.apk", {{"Pelmo/sprites/c.spr", "pack"}});
    g_view.ahead = 3 * kSecond;
    PackSet packs;
    packs.mount("Pelmo");
    const char* names[] = {"/sprites/a.spr", "/sprites/b.spr", "/sprites/c.spr", "/sprites/none.spr"};
    int found = 0;
    for (int round = 0; round < 50; ++round)
        for (const char* name : names)
            if (ResFile* f = packs.open(name, "rb")) {
                ++found;
                f->close();
            }
    EXPECT_EQ(found, 150);
    EXPECT_EQ(packs.folderListings(), 1u);
}

// The same lazy path on the real clock and the real file system, with no view in between: once
// the run folder's last change is settled, lookups list it once. The test waits for the clock to
// pass the settling time (about two seconds), a state it can see, not a length of time it guesses.
TEST_F(ResFileTest, ASettledRunFolderIsListedOnceOnTheRealClock) {
    writeFile("Pelmo/sprites/a.spr", "loose");
    makePack("Pelmo0.apk", {{"Pelmo/sprites/c.spr", "pack"}});
    struct stat folder {};
    ASSERT_EQ(::stat(".", &folder), 0);
    const int64_t settled = static_cast<int64_t>(folder.st_ctim.tv_sec) * kSecond + folder.st_ctim.tv_nsec + 2 * kSecond;
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (static_cast<int64_t>(now.tv_sec) * kSecond + now.tv_nsec > settled) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    PackSet packs;
    packs.mount("Pelmo");
    for (int round = 0; round < 10; ++round)
        for (const char* name : {"/sprites/a.spr", "/sprites/c.spr", "/sprites/none.spr"})
            if (ResFile* f = packs.open(name, "rb")) f->close();
    EXPECT_EQ(packs.folderListings(), 1u);
}

// Its companion on the full path: any change to the run folder is listed afresh and seen at the
// next lookup, however settled the folder was before.
TEST_P(ResFileViewTest, AChangeInTheRunFolderIsListedAgainAndSeen) {
    makePack("Pelmo0.apk", {{"Pelmo/sprites/a.spr", "pack"}});
    g_view.ahead = 3 * kSecond;
    PackSet packs;
    packs.mount("Pelmo");
    const auto read = [&] { return readSprite(packs); };
    EXPECT_EQ(read(), "pack");
    EXPECT_EQ(read(), "pack");
    EXPECT_EQ(packs.folderListings(), 1u);
    writeFile("pelmo7/sprites/a.spr", "numbered");
    EXPECT_EQ(read(), "numbered");
    EXPECT_EQ(packs.folderListings(), 2u);
}

// On a file system with whole-second (or two-second) times, a folder made in the same time step
// as the run folder's last change leaves its change time as it was: a listing made within the
// step that could hide a change is never kept, so the folder is seen; one made after it is kept.
TEST_P(ResFileViewTest, AFolderMadeWithinTheTimeStepOfTheLastChangeIsSeen) {
    const time_t changed = 1'700'000'000;
    const struct {
        const char* label;
        int64_t listedAfter;  // nanoseconds after the whole second of the last change
        bool kept;
    } cases[] = {
        {"same second", kSecond * 9 / 10, false},
        {"next second", kSecond + kSecond / 2, false},
        {"within a two-second step", 2 * kSecond - 1, false},
        {"two seconds on", 2 * kSecond, true},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        std::filesystem::remove_all("pelmo4", ec);
        std::filesystem::remove("Pelmo0.apk", ec);
        makePack("Pelmo0.apk", {{"Pelmo/sprites/a.spr", "pack"}});
        g_view.coarse = true;
        g_view.changedSecond = changed;
        g_view.now = static_cast<int64_t>(changed) * kSecond + c.listedAfter;
        PackSet packs;
        packs.mount("Pelmo");
        const auto read = [&] { return readSprite(packs); };
        EXPECT_EQ(read(), "pack") << c.label;
        writeFile("pelmo4/sprites/a.spr", "numbered");
        if (c.kept) {
            // Made after the kept listing, the folder's change falls in a later step and shows.
            EXPECT_EQ(read(), "pack") << c.label << ": a kept listing is not made again unasked";
            EXPECT_EQ(packs.folderListings(), 1u) << c.label;
            g_view.changedSecond = changed + 2;
        }
        EXPECT_EQ(read(), "numbered") << c.label;
    }
}

// A named pipe where the game reads a pack or a loose resource is never opened: the open would
// wait for a writer that never comes. It is no pack and no resource.
TEST_F(ResFileTest, NamedPipesInTheRunFolderAreNeverOpened) {
    std::filesystem::create_directories("Pelmo/sprites");
    const struct {
        const char* label;
        const char* pipe;
        std::function<void()> use;
    } cases[] = {
        {"the first pack checked", "Pelmo0.apk",
         [] {
             std::string why;
             EXPECT_FALSE(PackSet::check("Pelmo0.apk", why));
             EXPECT_EQ(why, "is not a file");
         }},
        {"the first pack mounted", "Pelmo0.apk",
         [] {
             PackSet packs;
             packs.mount("Pelmo");
             EXPECT_EQ(packs.packCount(), 0);
         }},
        {"a loose resource", "Pelmo/sprites/a.spr",
         [] {
             PackSet packs;
             packs.mount("Pelmo");
             EXPECT_EQ(packs.open("/sprites/a.spr", "rb"), nullptr);
         }},
        {"a plain lookup", "user.cfg",
         [] {
             PackSet packs;
             EXPECT_EQ(packs.openPlain("user.cfg", "r"), nullptr);
         }},
    };
    for (const auto& c : cases) {
        FifoOpenWatch watch(c.pipe);
        ASSERT_TRUE(watch.Made()) << c.label;
        c.use();
        EXPECT_FALSE(watch.StopAndAskOpened()) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystemTimes, ResFileViewTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WholeSeconds" : "Nanoseconds");
                         });

}  // namespace
