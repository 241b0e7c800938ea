// Packs made by other tools (Python's zipfile and the zip command): backslash separators, zip64
// end records and data descriptors, read and rewritten so that the standard unzip still accepts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/storefront/core/files/FileTests_helpers.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {

// Fixture that resets the file layer around each test, as in the other pack tests, and adds a
// helper to run Python scripts.
class PackInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFileLayer();
        folder = ScratchFolder();
    }
    void TearDown() override { ResetFileLayer(); }

    // Writes the script into the scratch folder and runs it with the arguments.
    bool RunPython(const std::string& script, const std::string& arguments) {
        // Each call overwrites make.py. The arguments are pasted into the shell command unquoted,
        // so callers quote paths themselves and may append a pipe, as the descriptor test does.
        const std::string file = folder + "/make.py";
        WriteBytes(file, script);
        return RunCommand("python3 '" + file + "' " + arguments);
    }

    std::string folder;
};

std::string Bytes(size_t n) {
    std::string out(n, '\0');
    // This uses the same (i * 7) & 255 rule as the pipe script's big.bin, so the expected bytes
    // match: i = 37 gives 259 & 255 = 3.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 7) & 255);
    return out;
}

// On a system whose separator is '/', zipfile stores these names with the backslashes as written.
const char kBackslashScript[] = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('dir\\file.txt', b'backslash file')
    z.writestr('dir\\sub\\deep.txt', b'deep file')
    z.writestr('top.txt', b'top')
)";

TEST_F(PackInteropTest, BackslashSeparatorsFollowTheSlashRule) {
    if (!HaveTool("python3")) GTEST_SKIP() << "no python3";
    const std::string path = folder + "/Res.zip";
    ASSERT_TRUE(RunPython(kBackslashScript, "'" + path + "'"));
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim));
    const struct {
        const char* asked;
        const char* expected;
    } lookups[] = {
        {"dir/file.txt", "backslash file"},
        {"DIR\\FILE.TXT", "backslash file"},
        {"dir/sub\\deep.txt", "deep file"},
        {"top.txt", "top"},
    };
    // Either separator, in any case, finds the same entry, including a name that mixes the two.
    for (const auto& l : lookups) EXPECT_EQ(ReadPackEntry(reader, l.asked), l.expected) << l.asked;

    // Mounted: read through the file layer and listed with the same names.
    reader.Close();
    CPackDirectory& dir = CPackDirectory::Instance();
    ASSERT_TRUE(dir.AddPack(path.c_str(), true, 0, "Res/", false, kFileVerbatim));
    PacksEnabled() = true;
    EXPECT_EQ(ReadThrough("Res/dir/file.txt"), "backslash file");
    EXPECT_EQ(ReadThrough("Res\\dir\\sub\\deep.txt"), "deep file");
    CFileSpec files;
    files.SetNameAndExtension("Res/dir/", "txt");
    files.SetFlags(0);
    CFileList list;
    list.Scan(files, 0);
    ASSERT_EQ(list.GetCount(), 2u);
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const std::string name = list.GetNameText(i);
        // Every listed name must also be found by ReadThrough, so listing and lookup agree on
        // names stored with backslashes.
        EXPECT_EQ(ReadThrough(name.c_str()) == "<none>", false) << "listed but not found: " << name;
    }
    // Listed names use '/' even though the pack stores backslashes.
    EXPECT_STREQ(list.GetNameText(0), "Res/dir/file.txt");
    EXPECT_STREQ(list.GetNameText(1), "Res/dir/sub/deep.txt");
    CFileSpec folders;
    folders.Set("Res/", false);
    folders.SetFlags(0);
    list.Scan(folders, 0);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.GetNameText(0), "Res/dir");
    EXPECT_STREQ(list.GetNameText(1), "Res/dir/sub");
}

// The count limit is lowered so that a small pack gets the zip64 records a large one would.
const char kZip64Script[] = R"(import sys, zipfile
count = int(sys.argv[2])
if len(sys.argv) > 3:
    zipfile.ZIP_FILECOUNT_LIMIT = int(sys.argv[3])
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(count):
        z.writestr('e/%05d.txt' % i, b'entry %d' % i)
)";

// Matches the script's 'e/%05d.txt' naming: 7 gives "e/00007.txt".
std::string EntryName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "e/%05d.txt", i);
    return name;
}

TEST_F(PackInteropTest, Zip64EndRecordGivesTheWholeCount) {
    if (!HaveTool("python3")) GTEST_SKIP() << "no python3";
    // 70000 is more than 65535, the largest count a 16-bit field holds, so the whole count can
    // come only from the zip64 end record.
    constexpr int kCount = 70000;
    const std::string path = folder + "/many.zip";
    ASSERT_TRUE(RunPython(kZip64Script, "'" + path + "' " + std::to_string(kCount)));
    {
        CPackReader reader;
        ASSERT_TRUE(reader.Open(path.c_str(), 1, "", false, kFileVerbatim));
        uint32_t count = 0;
        ASSERT_TRUE(reader.GetEntryCount(count));
        EXPECT_EQ(count, static_cast<uint32_t>(kCount));
        // The indices checked lie on both sides of the 16-bit boundary, plus the last entry.
        for (int i : {0, 65534, 65535, kCount - 1})
            EXPECT_EQ(ReadPackEntry(reader, EntryName(i).c_str()), "entry " + std::to_string(i)) << i;
        // A rewrite keeps the count in a zip64 end record of its own.
        CStream* s = reader.OpenEntry(EntryName(7).c_str(), kFileCreate | kFileWrite);
        ASSERT_NE(s, nullptr);
        s->Write("rewritten", 9);
        delete s;
    }
    CPackReader again;
    ASSERT_TRUE(again.Open(path.c_str(), 0, "", false, kFileVerbatim));
    EXPECT_EQ(again.GetLoadedCount(), static_cast<uint32_t>(kCount));
    EXPECT_EQ(ReadPackEntry(again, EntryName(7).c_str()), "rewritten");
    EXPECT_EQ(ReadPackEntry(again, EntryName(kCount - 1).c_str()), "entry " + std::to_string(kCount - 1));
    if (HaveTool("unzip")) {
        EXPECT_TRUE(StandardToolAccepts(path));
    }
}

TEST_F(PackInteropTest, DamagedZip64RecordsAreRefusedWithALine) {
    if (!HaveTool("python3")) GTEST_SKIP() << "no python3";
    const std::string made = folder + "/small64.zip";
    // Three entries with the limit lowered to 2 give a small pack that still carries zip64
    // records.
    ASSERT_TRUE(RunPython(kZip64Script, "'" + made + "' 3 2"));
    const std::string good = ReadBytes(made);
    {
        CPackReader reader;
        ASSERT_TRUE(reader.Open(made.c_str(), 0, "", false, kFileVerbatim));
        EXPECT_EQ(reader.GetLoadedCount(), 3u);
    }
    // The 20-byte zip64 locator sits just before the 22-byte end record, which has no comment
    // here, so it starts at size - 42.
    const size_t locator = good.size() - 22 - 20;
    // rfind takes the last zip64 end-record signature in the file.
    const size_t record = good.rfind(std::string("PK\x06\x06", 4));
    ASSERT_EQ(good.compare(locator, 4, "PK\x06\x07"), 0);
    ASSERT_NE(record, std::string::npos);
    struct Case {
        const char* name;
        size_t at;
        char value;
    };
    // Each case changes one byte. locator + 10 is the third byte of the offset that the locator
    // holds, so setting it to 1 adds 65536 and points far past the small file. record + 51 is the
    // fourth byte of the directory offset at record + 48, which adds 16777216.
    const Case cases[] = {
        {"record_signature", record + 3, 9},
        {"record_on_another_disk", record + 16, 1},
        {"locator_points_past_itself", locator + 10, 1},
        {"several_disks", locator + 4, 2},
        {"directory_after_the_record", record + 48 + 3, 1},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes[c.at] = c.value;
        const std::string path = folder + "/" + c.name + ".zip";
        WriteBytes(path, bytes);
        CPackReader reader;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim)) << c.name;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path + ":"), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find("not read"), std::string::npos) << c.name << ": " << said;
    }
}

// Written to a pipe, both tools put a descriptor after each entry's data (flag bit 3).
const char kPipeScript[] = R"(import sys, zipfile
with zipfile.ZipFile(sys.stdout.buffer, 'w') as z:
    z.writestr('a.txt', b'alpha')
    z.writestr('big.bin', bytes((i * 7) & 255 for i in range(9000)))
    z.writestr('mid.txt', b'middle')
    z.writestr('last.txt', b'the last one')
)";

TEST_F(PackInteropTest, RewritingPacksWithDescriptorsLeavesAValidPack) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"a.txt", "alpha"}, {"big.bin", Bytes(9000)}, {"mid.txt", "middle"}, {"last.txt", "the last one"}};
    std::vector<std::pair<std::string, std::string>> packs;  // {maker, bytes}
    if (HaveTool("python3")) {
        // The script writes to stdout, which the shell pipes into cat to make the file.
        ASSERT_TRUE(RunPython(kPipeScript, "| cat > '" + folder + "/python.zip'"));
        packs.emplace_back("python", ReadBytes(folder + "/python.zip"));
    }
    if (HaveTool("zip")) {
        for (const auto& e : entries) WriteBytes(folder + "/src/" + e.first, e.second);
        // "-" as the archive name makes zip write the pack to stdout.
        ASSERT_TRUE(RunCommand("cd '" + folder + "/src' && zip -q -0 -X - a.txt big.bin mid.txt last.txt | cat > ../zip.zip"));
        packs.emplace_back("zip", ReadBytes(folder + "/zip.zip"));
    }
    if (packs.empty()) GTEST_SKIP() << "neither python3 nor zip";
    // The new data is 4997 pattern bytes starting at offset 3, plus "new", 5000 bytes in all. This
    // differs in both length and start from big.bin.
    const std::string fresh = Bytes(5000).substr(3) + "new";
    for (const auto& pack : packs) {
        // Offset 6 of the first local header holds the flag word. It must be exactly 0x0008, bit 3
        // alone, or the pack would not test descriptors at all.
        ASSERT_EQ(pack.second.compare(6, 2, std::string("\x08\x00", 2)), 0) << pack.first << ": no descriptors";
        for (const auto& rewritten : entries) {
            const std::string label = pack.first + " pack, rewrote " + rewritten.first;
            const std::string path = folder + "/rewrite.zip";
            WriteBytes(path, pack.second);
            {
                CPackReader reader;
                ASSERT_TRUE(reader.Open(path.c_str(), 1, "", false, kFileVerbatim)) << label;
                CStream* s = reader.OpenEntry(rewritten.first.c_str(), kFileCreate | kFileWrite);
                ASSERT_NE(s, nullptr) << label;
                s->Write(fresh.data(), static_cast<uint32_t>(fresh.size()));
                delete s;
            }
            CPackReader again;
            ASSERT_TRUE(again.Open(path.c_str(), 0, "", false, kFileVerbatim)) << label;
            for (const auto& e : entries) {
                const std::string want = e.first == rewritten.first ? fresh : e.second;
                // == inside EXPECT_TRUE keeps a failure from printing the 9000-byte entries.
                EXPECT_TRUE(ReadPackEntry(again, e.first.c_str()) == want) << label << ", read " << e.first;
            }
            if (HaveTool("unzip")) {
                EXPECT_TRUE(StandardToolAccepts(path)) << label;
            }
        }
    }
}

}  // namespace
