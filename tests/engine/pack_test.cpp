// The ".apk" layout: what the builder writes, what the reader accepts, and how damaged packs are
// turned away without harming the packs beside them.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/facade/EngineState.h"
#include "engine/files/PackFile.h"
#include "engine/base/Reports.h"
#include "engine/files/ResFile.h"
#include "files_test_support.h"
#include "platform/Backends.h"

namespace {

std::vector<std::string> g_debugLines;
void captureLine(const char* line) { g_debugLines.emplace_back(line); }

std::vector<std::pair<std::string, std::string>> g_damaged;  // pack file, why
void captureDamage(const char* pack, const char* why) { g_damaged.emplace_back(pack, why); }

uint32_t crcOf(const std::string& bytes) {
    return static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                         static_cast<uInt>(bytes.size())));
}

uint32_t u32At(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
           (static_cast<uint8_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

void putU32At(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

bool readPack(const std::string& path, std::vector<pack::Entry>& entries, std::string& why,
              std::vector<std::string>* dropped = nullptr) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    const bool ok = pack::readDirectory(f, static_cast<uint64_t>(size), entries, why, dropped);
    std::fclose(f);
    return ok;
}

class PackTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        g_debugLines.clear();
        reports::setDebugSink(&captureLine);
    }
    void TearDown() override {
        reports::setDebugSink(nullptr);
        ScratchFolderTest::TearDown();
    }
    // Stores the CRC-32 of the pack's count and directory in its header, as the builder does.
    static void resealDirectory(const std::string& path) {
        std::string bytes = readFile(path);
        putU32At(bytes, 4, crcOf(bytes.substr(8, 4 + static_cast<size_t>(u32At(bytes, 8)) * 272)));
        writeFile(path, bytes);
    }
};

TEST_F(PackTest, BuilderWritesTheLayoutFieldByField) {
    makePack("p.apk", {{"Pelmo/a.txt", "hello"}, {"Pelmo/sprites/b.spr", "xy"}});
    const std::string bytes = readFile("p.apk");
    ASSERT_EQ(bytes.size(), 12u + 2 * 272 + 5 + 2);
    EXPECT_EQ(u32At(bytes, 8), 2u);
    const size_t e0 = 12, e1 = 12 + 272;
    EXPECT_EQ(std::string(bytes.c_str() + e0), "Pelmo/a.txt");
    EXPECT_EQ(u32At(bytes, e0 + 256), 12u + 2 * 272);
    EXPECT_EQ(u32At(bytes, e0 + 264), 5u);
    EXPECT_EQ(std::string(bytes.c_str() + e1), "Pelmo/sprites/b.spr");
    EXPECT_EQ(u32At(bytes, e1 + 256), 12u + 2 * 272 + 5);
    EXPECT_EQ(u32At(bytes, e1 + 264), 2u);
    EXPECT_EQ(u32At(bytes, e0 + 260), crcOf("hello"));
    EXPECT_EQ(u32At(bytes, e1 + 260), crcOf("xy"));
    EXPECT_EQ(bytes.substr(12 + 2 * 272), "helloxy");
    EXPECT_EQ(u32At(bytes, 4), crcOf(bytes.substr(8, 4 + 2 * 272)));
    EXPECT_EQ(bytes.substr(0, 4), std::string("APK\x01", 4));
    EXPECT_FALSE(std::filesystem::exists("p.apk.tmp"));

    std::vector<pack::Entry> entries;
    std::string why;
    ASSERT_TRUE(readPack("p.apk", entries, why)) << why;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "Pelmo/sprites/b.spr");
    EXPECT_EQ(entries[1].offset, 12u + 2 * 272 + 5);
    EXPECT_EQ(entries[1].length, 2u);
    EXPECT_EQ(entries[1].crc, crcOf("xy"));
}

TEST_F(PackTest, EmptyPackHoldsOnlyTheHeader) {
    makePack("e.apk", {});
    std::vector<pack::Entry> entries;
    std::string why;
    EXPECT_EQ(readFile("e.apk").size(), 12u);
    EXPECT_TRUE(readPack("e.apk", entries, why));
    EXPECT_TRUE(entries.empty());
}

TEST_F(PackTest, CollectFolderKeysEveryFileUnderThePrefixSorted) {
    writeFile("data/sprites/b.spr", "b");
    writeFile("data/Images/a.tga", "a");
    writeFile("data/game.cfg", "c");
    std::filesystem::create_symlink("/etc/hostname", "data/link.txt");
    std::vector<pack::Source> sources;
    std::string why;
    ASSERT_TRUE(pack::collectFolder("data", "Pelmo", sources, why)) << why;
    std::vector<std::string> keys;
    for (const auto& s : sources) keys.push_back(s.name);
    EXPECT_EQ(keys, (std::vector<std::string>{"Pelmo/Images/a.tga", "Pelmo/game.cfg", "Pelmo/sprites/b.spr"}));
}

TEST_F(PackTest, BuilderRefusesNamesThatDoNotFitOrLeaveTheFolder) {
    writeFile("src", "x");
    struct Case {
        const char* label;
        std::string name;
    } cases[] = {
        {"256 characters", std::string(256, 'a')},
        {"parent folder", "Pelmo/../x"},
        {"absolute", "/etc/x"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(pack::writePack("bad.apk", {{c.name, "src"}}, why)) << c.label;
        EXPECT_FALSE(std::filesystem::exists("bad.apk")) << c.label;
    }
    std::string why;
    EXPECT_TRUE(pack::writePack("ok.apk", {{std::string(255, 'a'), "src"}}, why)) << why;
}

TEST_F(PackTest, BuilderRefusesNamesEqualButForCase) {
    writeFile("src", "x");
    struct Case {
        const char* label;
        std::vector<pack::Source> sources;
        bool written;
    } cases[] = {
        {"twins", {{"Pelmo/Twin.txt", "src"}, {"Pelmo/twin.txt", "src"}}, false},
        {"twins apart", {{"Pelmo/A.txt", "src"}, {"Pelmo/b.txt", "src"}, {"PELMO/a.TXT", "src"}}, false},
        {"folder case", {{"Pelmo/x/a", "src"}, {"Pelmo/X/a", "src"}}, false},
        {"different names", {{"Pelmo/Twin.txt", "src"}, {"Pelmo/Twin2.txt", "src"}}, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("case.apk");
        std::string why;
        EXPECT_EQ(pack::writePack("case.apk", c.sources, why), c.written) << c.label;
        EXPECT_EQ(std::filesystem::exists("case.apk"), c.written) << c.label;
        if (!c.written) EXPECT_NE(why.find("differ only in case"), std::string::npos) << c.label << ": " << why;
    }
    // The builder program says so and fails.
    std::filesystem::create_directories("twins/dir");
    writeFile("twins/Twin.txt", "1");
    writeFile("twins/twin.txt", "2");
    std::vector<pack::Source> sources;
    std::string why;
    ASSERT_TRUE(pack::collectFolder("twins", "Pelmo", sources, why)) << why;
    EXPECT_FALSE(pack::writePack("twins.apk", sources, why));
    EXPECT_NE(why.find("Twin.txt"), std::string::npos) << why;
}

TEST_F(PackTest, DamagedPacksAreRejectedWithAReason) {
    const char* cases[] = {"truncated_header", "count_too_large", "name_without_zero",
                           "offset_past_end",  "length_past_end", "truncated_directory"};
    for (const char* name : cases) {
        std::vector<pack::Entry> entries;
        std::string why;
        const std::string path = std::string(PELMO_TEST_INPUTS) + "/malformed/" + name + ".apk";
        ASSERT_TRUE(std::filesystem::exists(path)) << name;
        EXPECT_FALSE(readPack(path, entries, why)) << name;
        EXPECT_FALSE(why.empty()) << name;
        EXPECT_TRUE(entries.empty()) << name;
    }
}

// The entries' CRCs cover only their data: damage to the directory itself (names, offsets, lengths,
// the count) inside a layout that still parses is found by the directory's CRC-32 when the pack is
// checked or mounted, and the pack is refused whole.
TEST_F(PackTest, DamagedDirectoryIsRefusedWhenMounted) {
    const size_t e1 = 12 + 272;
    const struct {
        const char* label;
        std::function<void(std::string&)> spoil;
        bool accepted;
    } cases[] = {
        {"whole", [](std::string&) {}, true},
        {"name bytes overwritten", [&](std::string& b) { b.replace(e1 + 2, 4, "\xff\xff\xff\xff"); }, false},
        {"a name's letter changed", [&](std::string& b) { b[e1 + 7] = 'c'; }, false},
        {"offset word moved within the file", [&](std::string& b) { putU32At(b, e1 + 256, u32At(b, e1 + 256) - 1); }, false},
        {"length word shortened", [&](std::string& b) { putU32At(b, e1 + 264, 1); }, false},
        {"entry count lowered", [](std::string& b) { putU32At(b, 8, 1); }, false},
        {"the directory's CRC word overwritten", [](std::string& b) { b[5] = static_cast<char>(b[5] ^ 0x40); }, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("Pelmo0.apk");
        makePack("Pelmo0.apk", {{"Pelmo/a.txt", "first entry"}, {"Pelmo/b.txt", "second entry"}});
        std::string bytes = readFile("Pelmo0.apk");
        c.spoil(bytes);
        writeFile("Pelmo0.apk", bytes);
        std::vector<pack::Entry> entries;
        std::string why;
        EXPECT_EQ(readPack("Pelmo0.apk", entries, why), c.accepted) << c.label;
        std::string checkWhy;
        EXPECT_EQ(PackSet::check("Pelmo0.apk", checkWhy), c.accepted) << c.label;
        g_debugLines.clear();
        PackSet packs;
        packs.mount("Pelmo");
        if (c.accepted) {
            EXPECT_EQ(entries.size(), 2u) << c.label;
            EXPECT_EQ(packs.packCount(), 1) << c.label;
            continue;
        }
        EXPECT_EQ(why, "directory does not match its CRC-32") << c.label;
        EXPECT_TRUE(entries.empty()) << c.label;
        EXPECT_EQ(checkWhy, "is damaged: directory does not match its CRC-32") << c.label;
        EXPECT_EQ(packs.packCount(), 0) << c.label;
        ASSERT_EQ(g_debugLines.size(), 1u) << c.label;
        EXPECT_NE(g_debugLines[0].find("Pack Pelmo0.apk rejected: directory does not match its CRC-32"), std::string::npos)
            << g_debugLines[0];
    }
}

// Packs made by other tools, or by this packer before it wrote checksums, hold anything in the
// words the layout left unread: without the checksum mark they are read as the layout always
// allowed, their directories and entries unchecked, even where those words look like damage.
TEST_F(PackTest, PacksWithoutTheChecksumMarkAreReadUnchecked) {
    const size_t e0 = 12, e1 = 12 + 272;
    const size_t dataB = 12 + 2 * 272 + std::string("first entry").size();
    const struct {
        const char* label;
        std::function<void(std::string&)> age;
    } cases[] = {
        {"every unread word zero", [&](std::string& b) {
             putU32At(b, 0, 0);
             putU32At(b, 4, 0);
             putU32At(b, e0 + 260, 0);
             putU32At(b, e1 + 260, 0);
         }},
        {"unread words holding anything", [&](std::string& b) {
             putU32At(b, 0, 0x12345678u);
             putU32At(b, 4, 0xdeadbeefu);
             putU32At(b, e1 + 260, 7);
             putU32At(b, e1 + 268, 9);
         }},
        {"the mark's last byte changed", [&](std::string& b) {
             b[3] = 2;
             putU32At(b, e1 + 260, 1);
         }},
        // Not a damaged pack to this reader: an unmarked pack carries no checksum to find it by.
        {"data changed after it was packed", [&](std::string& b) {
             putU32At(b, 0, 0);
             b[dataB] = 'S';
         }},
    };
    PackSet::setDamageHandler(&captureDamage);
    for (const auto& c : cases) {
        g_damaged.clear();
        std::filesystem::remove("Pelmo0.apk");
        makePack("Pelmo0.apk", {{"Pelmo/a.txt", "first entry"}, {"Pelmo/b.txt", "second entry"}});
        std::string bytes = readFile("Pelmo0.apk");
        c.age(bytes);
        writeFile("Pelmo0.apk", bytes);
        const std::string expectedB = bytes.substr(dataB, std::string("second entry").size());
        std::vector<pack::Entry> entries;
        std::string why;
        ASSERT_TRUE(readPack("Pelmo0.apk", entries, why)) << c.label << ": " << why;
        ASSERT_EQ(entries.size(), 2u) << c.label;
        EXPECT_FALSE(entries[0].checked || entries[1].checked) << c.label;
        EXPECT_TRUE(PackSet::check("Pelmo0.apk", why)) << c.label << ": " << why;
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_EQ(packs.packCount(), 1) << c.label;
        EXPECT_TRUE(packs.refused().empty()) << c.label;
        ResFile* f = packs.open("/b.txt", "rb");
        ASSERT_NE(f, nullptr) << c.label;
        char buffer[32] = {};
        EXPECT_EQ(f->read(buffer, 1, sizeof buffer), expectedB.size()) << c.label;
        EXPECT_EQ(std::string(buffer), expectedB) << c.label;
        f->close();
        EXPECT_TRUE(g_damaged.empty()) << c.label;
    }
    PackSet::setDamageHandler(nullptr);
}

// A marked pack is checked however its unread-looking words compare to an old pack's.
TEST_F(PackTest, MarkedPacksAreChecked) {
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", "first entry"}});
    std::vector<pack::Entry> entries;
    std::string why;
    ASSERT_TRUE(readPack("Pelmo0.apk", entries, why)) << why;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].checked);
    std::string bytes = readFile("Pelmo0.apk");
    putU32At(bytes, 4, 0);
    writeFile("Pelmo0.apk", bytes);
    EXPECT_FALSE(readPack("Pelmo0.apk", entries, why));
    EXPECT_EQ(why, "directory does not match its CRC-32");
}

TEST_F(PackTest, EntryLeavingItsFolderIsDroppedAndTheRestKept) {
    std::vector<pack::Entry> entries;
    std::vector<std::string> dropped;
    std::string why;
    ASSERT_TRUE(readPack(std::string(PELMO_TEST_INPUTS) + "/malformed/escaping_name.apk", entries, why, &dropped));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Pelmo/kept.txt");
    EXPECT_EQ(dropped, (std::vector<std::string>{"Pelmo/../../outside.txt"}));
}

TEST_F(PackTest, MountSkipsDamagedPacksAndKeepsTheOthers) {
    const char* damaged[] = {"truncated_header", "count_too_large", "name_without_zero",
                             "offset_past_end",  "length_past_end", "truncated_directory"};
    int number = 1;
    for (const char* name : damaged)
        std::filesystem::copy_file(std::string(PELMO_TEST_INPUTS) + "/malformed/" + name + ".apk",
                                   "Pelmo" + std::to_string(number++) + ".apk");
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", "zero"}});
    makePack("Pelmo9.apk", {{"Pelmo/b.txt", "nine"}});
    PackSet packs;
    packs.mount("Pelmo");
    ASSERT_EQ(packs.packCount(), 2);
    EXPECT_EQ(packs.packFileName(0), "Pelmo0.apk");
    EXPECT_EQ(packs.packFileName(1), "Pelmo9.apk");
    int rejected = 0;
    for (const auto& line : g_debugLines)
        if (line.find("rejected") != std::string::npos) ++rejected;
    EXPECT_EQ(rejected, 6);
    ASSERT_EQ(packs.refused().size(), 6u);
    for (size_t i = 0; i < packs.refused().size(); ++i) {
        EXPECT_EQ(packs.refused()[i].fileName, "Pelmo" + std::to_string(i + 1) + ".apk");
        EXPECT_EQ(packs.refused()[i].why.rfind("is damaged: ", 0), 0u) << packs.refused()[i].why;
    }
    for (const auto& [name, content] : {std::pair{"/a.txt", "zero"}, std::pair{"/b.txt", "nine"}}) {
        ResFile* f = packs.open(name, "r");
        ASSERT_NE(f, nullptr) << name;
        char buf[8] = {};
        EXPECT_EQ(f->read(buf, 1, sizeof buf), 4u) << name;
        EXPECT_STREQ(buf, content) << name;
        f->close();
    }
}

// A short name with a folder in it finds the packs in that folder, whatever the case of their names
// there, and none of those in the working folder.
TEST_F(PackTest, AShortNameWithAFolderMountsThePacksOfThatFolder) {
    std::filesystem::create_directories("data");
    makePack("data/Pelmo0.apk", {{"Pelmo/a.txt", "zero"}});
    makePack("data/PELMO3.APK", {{"Pelmo/b.txt", "three"}});
    makePack("Pelmo5.apk", {{"Pelmo/c.txt", "five"}});
    PackSet packs;
    packs.mount("data/Pelmo");
    ASSERT_EQ(packs.packCount(), 2);
    EXPECT_EQ(packs.packFileName(0), "data/Pelmo0.apk");
    EXPECT_EQ(packs.packFileName(1), "data/Pelmo3.apk");
    EXPECT_TRUE(packs.refused().empty());
}

TEST_F(PackTest, MountRefusesOnlyTheEscapingEntry) {
    std::filesystem::copy_file(std::string(PELMO_TEST_INPUTS) + "/malformed/escaping_name.apk", "Pelmo0.apk");
    PackSet packs;
    packs.mount("Pelmo");
    ASSERT_EQ(packs.packCount(), 1);
    ASSERT_EQ(g_debugLines.size(), 1u);
    EXPECT_NE(g_debugLines[0].find("outside.txt refused"), std::string::npos) << g_debugLines[0];
    EXPECT_TRUE(packs.exists("/kept.txt"));
    EXPECT_FALSE(packs.exists("/../../outside.txt"));
}

// Bytes damaged inside a pack whose layout is whole, before or after it was mounted, are found as
// the entry is opened for reading: the lookup answers nothing and the damage handler hears which pack and
// entry, once; entries left whole still read, and with no handler the lookup only fails.
TEST_F(PackTest, DamagedEntriesAreToldAndNeverServed) {
    const std::string a = "first entry", b = "second entry";
    const size_t dataA = 12 + 2 * 272, dataB = dataA + a.size();
    const auto overwrite = [](size_t at, const std::string& bytes) {
        std::FILE* f = std::fopen("Pelmo0.apk", "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, static_cast<long>(at), SEEK_SET);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    const struct {
        const char* label;
        std::function<void()> beforeMount, afterMount;
        const char* why;  // of entry b; null: b is whole
    } cases[] = {
        {"whole", [] {}, [] {}, nullptr},
        {"a byte of the data overwritten", [&] { overwrite(dataB + 3, "X"); }, [] {}, "entry Pelmo/b.txt does not match its CRC-32"},
        {"overwritten while mounted", [] {}, [&] { overwrite(dataB, "streaks"); }, "entry Pelmo/b.txt does not match its CRC-32"},
        // The directory's own CRC-32 made to agree again, as a builder that got an entry's CRC wrong would.
        {"the CRC word overwritten", [&] { overwrite(12 + 272 + 260, "\x01"); resealDirectory("Pelmo0.apk"); }, [] {},
         "entry Pelmo/b.txt does not match its CRC-32"},
        {"cut short while mounted", [] {}, [&] { ASSERT_EQ(::truncate("Pelmo0.apk", static_cast<off_t>(dataB + 4)), 0); },
         "entry Pelmo/b.txt is cut short"},
    };
    PackSet::setDamageHandler(&captureDamage);
    for (const auto& c : cases) {
        g_damaged.clear();
        std::filesystem::remove("Pelmo0.apk");
        makePack("Pelmo0.apk", {{"Pelmo/a.txt", a}, {"Pelmo/b.txt", b}});
        c.beforeMount();
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_EQ(packs.packCount(), 1) << c.label;
        c.afterMount();
        ResFile* whole = packs.open("/a.txt", "rb");
        ASSERT_NE(whole, nullptr) << c.label;
        char buffer[32] = {};
        EXPECT_EQ(whole->read(buffer, 1, sizeof buffer), a.size()) << c.label;
        EXPECT_EQ(std::string(buffer), a) << c.label;
        whole->close();
        // Asking whether it is there reads nothing: only a read checks the bytes.
        EXPECT_TRUE(packs.exists("/b.txt")) << c.label;
        EXPECT_TRUE(g_damaged.empty()) << c.label;
        ResFile* f = packs.open("/b.txt", "rb");
        if (!c.why) {
            ASSERT_NE(f, nullptr) << c.label;
            f->close();
            EXPECT_TRUE(g_damaged.empty()) << c.label;
            continue;
        }
        EXPECT_EQ(f, nullptr) << c.label;
        if (f) f->close();
        ASSERT_EQ(g_damaged.size(), 1u) << c.label;
        EXPECT_EQ(g_damaged[0].first, "Pelmo0.apk") << c.label;
        EXPECT_EQ(g_damaged[0].second, c.why) << c.label;
    }
    PackSet::setDamageHandler(nullptr);
    g_damaged.clear();
    std::filesystem::remove("Pelmo0.apk");
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", a}, {"Pelmo/b.txt", b}});
    PackSet packs;
    packs.mount("Pelmo");
    overwrite(dataB, "streaks");
    g_debugLines.clear();
    EXPECT_EQ(packs.open("/b.txt", "rb"), nullptr);
    EXPECT_TRUE(g_damaged.empty());
    ASSERT_EQ(g_debugLines.size(), 1u);
    EXPECT_NE(g_debugLines[0].find("Pelmo0.apk: entry Pelmo/b.txt does not match its CRC-32"), std::string::npos)
        << g_debugLines[0];
}

// The clock of a machine whose packs were all written well before it mounts them.
int64_t muchLater() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<int64_t>(now.tv_sec) + 60) * 1'000'000'000 + now.tv_nsec;
}
const PackSet::FolderProbe kSettledLater{[](const char* path, struct stat* out) { return ::stat(path, out); },
                                         &muchLater};

// Writes `bytes` at `at` of `path` in place, again until the file's change time has moved: file
// times move in clock steps, and the test needs a write the times tell, as a later one would be.
void changeInPlace(const std::string& path, size_t at, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    for (;;) {
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, static_cast<long>(at), SEEK_SET);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        if (after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec) return;
    }
}

// An entry is checked against its CRC-32 once per change of its pack: a pass is kept while the
// pack's file is as it was (and its last change settled), in the run and in the record between
// runs; a pack written since, or put in place anew, is checked again and its damage still found.
// The work is counted in bytes checked, not timed.
TEST_F(PackTest, EntriesAreCheckedOncePerChangeOfTheirPack) {
    const std::string a(1000, 'a'), b(3000, 'b');
    const size_t dataB = 12 + 2 * 272 + a.size();
    const auto readBoth = [&](PackSet& packs, const char* label) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(packs.readWhole("Pelmo", "/a.txt", out)) << label;
        EXPECT_EQ(std::string(out.begin(), out.end()), a) << label;
        ResFile* f = packs.open("/b.txt", "rb");
        if (!f) return false;
        std::string got(b.size() + 1, '\0');
        got.resize(f->read(got.data(), 1, got.size()));
        f->close();
        EXPECT_EQ(got, b) << label;
        return true;
    };
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", a}, {"Pelmo/b.txt", b}});
    PackSet::setDamageHandler(&captureDamage);
    g_damaged.clear();
    PackSet::setCheckRecord("record.dat");
    {
        // Just written: its times cannot yet tell a write in the same clock step, so every read is checked.
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_TRUE(readBoth(packs, "unsettled"));
        ASSERT_TRUE(readBoth(packs, "unsettled, again"));
        EXPECT_EQ(packs.crcCheckedBytes(), 2 * (a.size() + b.size()));
    }
    EXPECT_FALSE(std::filesystem::exists("record.dat"));
    PackSet::setFolderProbe(&kSettledLater);
    {
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_TRUE(readBoth(packs, "first run"));
        ASSERT_TRUE(readBoth(packs, "first run, again"));
        EXPECT_EQ(packs.crcCheckedBytes(), a.size() + b.size());
    }
    ASSERT_TRUE(std::filesystem::exists("record.dat"));
    {
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_TRUE(readBoth(packs, "next run"));
        EXPECT_EQ(packs.crcCheckedBytes(), 0u);
    }
    // A byte of b damaged in place: the pack is checked again, and b refused as it is first read.
    changeInPlace("Pelmo0.apk", dataB + 7, "X");
    {
        PackSet packs;
        packs.mount("Pelmo");
        EXPECT_FALSE(readBoth(packs, "damaged in place"));
        EXPECT_EQ(packs.crcCheckedBytes(), a.size() + b.size());
        ASSERT_EQ(g_damaged.size(), 1u);
        EXPECT_EQ(g_damaged[0].second, "entry Pelmo/b.txt does not match its CRC-32");
    }
    // Damaged in place while mounted, after both passed in that run.
    g_damaged.clear();
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", a}, {"Pelmo/b.txt", b}});
    {
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_TRUE(readBoth(packs, "whole again"));
        changeInPlace("Pelmo0.apk", dataB + 7, "X");
        EXPECT_FALSE(readBoth(packs, "damaged while mounted"));
        EXPECT_EQ(packs.crcCheckedBytes(), 2 * a.size() + 2 * b.size());
        EXPECT_EQ(g_damaged.size(), 1u);
    }
    // The same bytes in a pack put in its place: a new file, checked again.
    g_damaged.clear();
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", a}, {"Pelmo/b.txt", b}});
    {
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_TRUE(readBoth(packs, "replaced"));
        EXPECT_EQ(packs.crcCheckedBytes(), a.size() + b.size());
    }
    // A damaged record spares nothing.
    std::string record = readFile("record.dat");
    record[record.size() / 2] ^= 1;
    writeFile("record.dat", record);
    {
        PackSet packs;
        packs.mount("Pelmo");
        ASSERT_TRUE(readBoth(packs, "damaged record"));
        EXPECT_EQ(packs.crcCheckedBytes(), a.size() + b.size());
    }
    EXPECT_TRUE(g_damaged.empty());
    PackSet::setFolderProbe(nullptr);
    PackSet::setCheckRecord("");
    PackSet::setDamageHandler(nullptr);
}

// The game's end leaves the packs' teardown to the process's end, which runs no destructor: the
// record of what the run checked is still written there, and the next start spares that work;
// a pack changed since that end is checked in full again, and its damage still found.
TEST_F(PackTest, TheRecordOfAnEndedRunSparesTheNextStartItsChecks) {
    const std::string a(1000, 'a'), b(3000, 'b');
    const size_t dataB = 12 + 2 * 272 + a.size();
    makePack("Pelmo0.apk", {{"Pelmo/a.txt", a}, {"Pelmo/b.txt", b}});
    PackSet::setDamageHandler(&captureDamage);
    g_damaged.clear();
    PackSet::setCheckRecord("record.dat");
    PackSet::setFolderProbe(&kSettledLater);
    const auto readBoth = [&](PackSet& packs) {
        std::vector<uint8_t> out;
        const bool gotA = packs.readWhole("Pelmo", "/a.txt", out) && std::string(out.begin(), out.end()) == a;
        const bool gotB = packs.readWhole("Pelmo", "/b.txt", out) && std::string(out.begin(), out.end()) == b;
        return gotA && gotB;
    };
    platform::startBackend("headless");
    {
        // The run as the game makes it: its packs mounted by the engine's start, its end the one
        // the game's way out takes. The engine (and its packs) outlive the end, as the process's
        // end never destroys them.
        Engine engine;
        std::snprintf(engine.state().shortNameNarrow_, sizeof engine.state().shortNameNarrow_, "%s", Engine::kShortName);
        engine.leaveTeardownToProcessEnd();
        engine.services().mountPacks(engine);
        PackSet& packs = engine.state().files_.packs;
        ASSERT_EQ(packs.packCount(), 1);
        ASSERT_TRUE(readBoth(packs));
        EXPECT_EQ(packs.crcCheckedBytes(), a.size() + b.size());
        engine.services().unmountPacks(engine);
        ASSERT_TRUE(std::filesystem::exists("record.dat")) << "the end wrote no record";
        {
            PackSet next;
            next.mount("Pelmo");
            ASSERT_TRUE(readBoth(next));
            EXPECT_EQ(next.crcCheckedBytes(), 0u) << "the next start checked again what the run had checked";
        }
        // Changed in place after the end: every entry of the pack is checked again.
        changeInPlace("Pelmo0.apk", dataB + 7, "X");
        {
            PackSet next;
            next.mount("Pelmo");
            EXPECT_FALSE(readBoth(next));
            EXPECT_EQ(next.crcCheckedBytes(), a.size() + b.size());
            ASSERT_EQ(g_damaged.size(), 1u);
            EXPECT_EQ(g_damaged[0].second, "entry Pelmo/b.txt does not match its CRC-32");
        }
        PackSet::setCheckRecord("");
    }
    platform::stopBackend();
    PackSet::setFolderProbe(nullptr);
    PackSet::setDamageHandler(nullptr);
}

}  // namespace
