// Stored-zip packs: reading, the writer, in-place rewriting, and damaged or hostile packs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/storefront/core/files/FileTests_helpers.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/CPackWriter.h"

namespace {

// Fixture that resets the file layer before and after each test, so no mounted pack or setting
// carries over, and takes the per-test folder from ScratchFolder.
class CPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFileLayer();
        folder = ScratchFolder();
    }
    void TearDown() override { ResetFileLayer(); }
    std::string folder;
};

std::string ReadEntry(CPackReader& reader, const char* name) { return ReadPackEntry(reader, name); }

// How many of this process's open file descriptors refer to the file.
int OpenHandlesTo(const std::string& path) {
    namespace fs = std::filesystem;
    // The path is made canonical because the /proc/self/fd links point at resolved paths, so a
    // relative or linked path would otherwise never match; canonical throws if the file does not
    // exist.
    const fs::path target = fs::canonical(path);
    int count = 0;
    std::error_code error;
    // With the error_code form, a missing /proc gives an empty loop and a count of 0 instead of an
    // exception. The iterator's own descriptor points at the fd folder, not the target, so it is
    // not counted.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        // A link that cannot be read yields an empty path and never matches the target.
        if (fs::read_symlink(fd.path(), linkError) == target) ++count;
    }
    return count;
}

// Bytes that differ from entry to entry and from offset to offset, so a shifted copy shows.
std::string Pattern(char seed, size_t n) {
    std::string out(n, '\0');
    // i * 7 alone repeats every 256 bytes, so i >> 8 adds one more per 256-byte block. With seed
    // 'c', byte 0 is 'c', byte 1 is 'c' + 7, and byte 256 is 'c' + 1792 + 1 cut to a char, which
    // differs from byte 0 by one.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(seed + i * 7 + (i >> 8));
    return out;
}

// Little-endian 32-bit read: bytes 01 02 03 04 give 0x04030201. The top byte is widened to
// uint32_t before the shift by 24, so a byte of 0x80 or more does not land in the sign bit of an
// int.
uint32_t Get32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
           (static_cast<uint8_t>(s[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

// Writes the same two-entry pack once with each end-record signature and expects identical
// reading. GetEndSignature reports which of the two was found.
TEST_F(CPackTest, BothEndSignaturesReadAlike) {
    for (uint32_t signature : {kZipEndSignature, kZipEndSignatureQX}) {
        ZipLayout layout;
        layout.endSignature = signature;
        const std::string path = folder + "/sig.zip";
        WriteBytes(path, BuildZip({{"Data/Lower.txt", "lower"}, {"b.bin", std::string("\0\1\2", 3)}}, layout));
        CPackReader reader;
        ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim)) << signature;
        uint32_t count = 0;
        ASSERT_TRUE(reader.GetEntryCount(count));
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(reader.GetEndSignature(), signature);
        EXPECT_EQ(ReadEntry(reader, "DATA\\LOWER.TXT"), "lower");  // case and separators do not matter
        EXPECT_EQ(ReadEntry(reader, "b.bin"), std::string("\0\1\2", 3));
        EXPECT_EQ(ReadEntry(reader, "missing"), "<none>");
    }
}

// With the mount prefix "Res/Fonts/", a name is found only when it starts with the whole prefix,
// in any case. The bare entry name and a shorter prefix both miss.
TEST_F(CPackTest, MountPrefixMustLeadThePath) {
    const std::string path = folder + "/Fonts.zip";
    WriteBytes(path, BuildZip({{"a.fnt", "A"}}));
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0, "Res/Fonts/", false, kFileVerbatim));
    EXPECT_TRUE(reader.Contains("res/fonts/A.FNT"));
    EXPECT_FALSE(reader.Contains("a.fnt"));
    EXPECT_FALSE(reader.Contains("Res/a.fnt"));
}

// The entries give the two extra strings of BuildZip different lengths, one of them empty in each
// of the first two. A data start worked out from the wrong header would therefore read shifted
// bytes.
TEST_F(CPackTest, LocalExtraFieldDecidesWhereTheDataStarts) {
    const std::string path = folder + "/extra.zip";
    WriteBytes(path, BuildZip({{"one", "first", "LOCALEXTRA", ""}, {"two", "second", "", "CENTRAL!"},
                               {"three", "third", "abc", "defghij"}}));
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim));
    EXPECT_EQ(ReadEntry(reader, "one"), "first");
    EXPECT_EQ(ReadEntry(reader, "two"), "second");
    EXPECT_EQ(ReadEntry(reader, "three"), "third");
}

TEST_F(CPackTest, EntrySeeksStayInsideTheEntry) {
    const std::string path = folder + "/seek.zip";
    WriteBytes(path, BuildZip({{"e", "0123456789"}, {"f", "tail"}}));
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim));
    CStream* s = reader.OpenEntry("e", kFileRead);
    ASSERT_NE(s, nullptr);
    // From the start position, a relative seek by the full length of 10 is refused, while the
    // absolute SeekTo(10) below is accepted.
    EXPECT_FALSE(s->SeekRelative(10));
    EXPECT_TRUE(s->SeekTo(10));
    EXPECT_FALSE(s->SeekTo(11));
    char b[8];
    EXPECT_EQ(s->Read(b, 8), 0u);  // at the end: nothing of the next entry leaks in
    s->SeekTo(6);
    // From offset 6 of the 10-byte entry only 4 bytes remain, so the 8-byte read returns 4, the
    // bytes "6789".
    EXPECT_EQ(s->Read(b, 8), 4u);
    EXPECT_EQ(std::string(b, 4), "6789");
    CRefString line;
    s->SeekTo(0);
    // The entry holds no line break, so ReadLine returns the whole rest of the entry as one line.
    ASSERT_TRUE(s->ReadLine(line));
    EXPECT_EQ(line.Compare("0123456789"), 0);
    // The caller owns the stream that OpenEntry returns and deletes it here.
    delete s;
}

// A target of the form "pack;entry" opened through CFileBuf with create and write adds that entry
// to the pack. The pack is read only after both buffers have gone out of scope at the end of their
// loop pass.
TEST_F(CPackTest, WriterAppendsEntriesThatReadBack) {
    const std::string path = folder + "/new.dat";
    WriteBytes(path, EmptyZip());
    for (const char* entry : {"dir/a.txt", "b.txt"}) {
        CFileBuf w;
        const std::string target = path + ";" + entry;
        ASSERT_TRUE(w.Open(target.c_str(), kFileCreate | kFileWrite)) << entry;
        w.WriteText("123456789");
        w.WriteText(entry);
    }
    const std::string bytes = ReadBytes(path);
    // With no pack comment, the end record is the last 22 bytes, so its signature starts at size -
    // 22. The writer is expected to use the QX signature.
    EXPECT_EQ(Get32(bytes, bytes.size() - 22), kZipEndSignatureQX);
    // "~tmp" after the pack name is the temporary name used while rewriting, and nothing may be
    // left there afterwards.
    EXPECT_FALSE(FileExists(path + "~tmp"));
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim));
    EXPECT_EQ(ReadEntry(reader, "dir/a.txt"), "123456789dir/a.txt");
    EXPECT_EQ(ReadEntry(reader, "b.txt"), "123456789b.txt");
    ASSERT_EQ(reader.GetLoadedCount(), 2u);
    // "b.txt" sorts before "dir/a.txt", so index 0 in name order is b.txt.
    const CPackEntryRecord* b = reader.GetRecordInNameOrder(0);
    EXPECT_STREQ(b->fullName, "b.txt");
    // The CRC covers all 14 bytes written: "123456789" followed by "b.txt".
    EXPECT_EQ(b->crc, Crc32("123456789b.txt", 14));
    EXPECT_NE(b->date, 0);
    EXPECT_EQ(b->madeBy, 42);
    // The check against the standard unzip runs only where that tool is installed.
    if (HaveTool("unzip")) {
        EXPECT_TRUE(StandardToolAccepts(path));
    }
}

// The twenty older entries have long names, so the directory being replaced is far longer than the
// new one-byte entry. The new entry must still read back as exactly "Z", with all older entries
// intact.
TEST_F(CPackTest, WriterRecordsExactlyTheBytesWrittenAfterALongDirectory) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 20; ++i) items.push_back({"some/long/entry/name/number" + std::to_string(i) + ".txt", "x"});
    const std::string path = folder + "/long.zip";
    WriteBytes(path, BuildZip(items));
    CPackWriter* writer = OpenPackWriter(path.c_str(), "tiny");
    ASSERT_NE(writer, nullptr);
    writer->Write("Z", 1);
    writer->Close();
    // Close is expected to have written the entry into the pack; Committed is checked only after
    // it.
    EXPECT_TRUE(writer->Committed());
    delete writer;
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim));
    EXPECT_EQ(reader.GetLoadedCount(), 21u);
    EXPECT_EQ(ReadEntry(reader, "tiny"), "Z");
    EXPECT_EQ(ReadEntry(reader, "some/long/entry/name/number19.txt"), "x");
    if (HaveTool("unzip")) {
        EXPECT_TRUE(StandardToolAccepts(path));
    }
}

// Names of 256 characters, names with a parent step and rooted names are refused. A file with no
// end record is also refused, and it is left byte for byte as it was, with no temporary file.
TEST_F(CPackTest, WriterRefusesBadPacksAndNames) {
    const std::string path = folder + "/w.zip";
    WriteBytes(path, EmptyZip());
    EXPECT_EQ(OpenPackWriter(path.c_str(), std::string(256, 'n').c_str()), nullptr);
    EXPECT_EQ(OpenPackWriter(path.c_str(), "../escape"), nullptr);
    EXPECT_EQ(OpenPackWriter(path.c_str(), "/rooted"), nullptr);
    WriteBytes(path, "no end record here at all, just text");
    EXPECT_EQ(OpenPackWriter(path.c_str(), "a"), nullptr);
    EXPECT_EQ(ReadBytes(path), "no end record here at all, just text");
    EXPECT_FALSE(FileExists(path + "~tmp"));
}

TEST_F(CPackTest, RewritingAMiddleEntryKeepsTheOthers) {
    const std::string path = folder + "/rw.zip";
    WriteBytes(path, BuildZip({{"a", "alpha"}, {"b", "bravo-bravo"}, {"c", "charlie", "LX", ""}}));
    {
        CPackReader reader;
        // Pack mode 1 lets OpenEntry write. Mode 0 refuses, as the next test shows.
        ASSERT_TRUE(reader.Open(path.c_str(), 1, "", false, kFileVerbatim));
        CStream* s = reader.OpenEntry("b", kFileCreate | kFileWrite);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(reader.OpenEntry("a", kFileCreate | kFileWrite), nullptr);  // one writer at a time
        s->Write("BRAVO", 5);
        delete s;
        // The same reader sees the new bytes as soon as the writing stream has been deleted.
        EXPECT_EQ(ReadEntry(reader, "b"), "BRAVO");
    }
    EXPECT_FALSE(FileExists(path + "~tmp"));
    CPackReader again;
    ASSERT_TRUE(again.Open(path.c_str(), 0, "", false, kFileVerbatim));
    EXPECT_EQ(ReadEntry(again, "a"), "alpha");
    EXPECT_EQ(ReadEntry(again, "b"), "BRAVO");
    EXPECT_EQ(ReadEntry(again, "c"), "charlie");
    // In name order the entries are a, b, c, so index 1 is b and index 2 is c.
    const CPackEntryRecord* b = again.GetRecordInNameOrder(1);
    EXPECT_EQ(b->crc, Crc32("BRAVO", 5));
    EXPECT_GT(b->localOffset, again.GetRecordInNameOrder(2)->localOffset);  // moved to the end
    if (HaveTool("unzip")) {
        EXPECT_TRUE(StandardToolAccepts(path));
    }
}

TEST_F(CPackTest, RewritingTheOnlyEntryKeepsItsOffsetAndReadOnlyPacksRefuse) {
    const std::string path = folder + "/only.zip";
    WriteBytes(path, BuildZip({{"solo", "before"}}));
    CPackReader locked;
    ASSERT_TRUE(locked.Open(path.c_str(), 0, "", false, kFileVerbatim));
    EXPECT_EQ(locked.OpenEntry("solo", kFileCreate | kFileWrite), nullptr);  // pack mode 0
    locked.Close();
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 1, "", false, kFileVerbatim));
    CStream* s = reader.OpenEntry("solo", kFileCreate | kFileWrite);
    ASSERT_NE(s, nullptr);
    s->Write("after!!", 7);
    delete s;
    reader.Close();
    CPackReader check;
    ASSERT_TRUE(check.Open(path.c_str(), 0, "", false, kFileVerbatim));
    // The only entry is expected to stay at offset 0 rather than move, unlike the middle entry in
    // the test above.
    EXPECT_EQ(check.GetRecordInNameOrder(0)->localOffset, 0u);
    EXPECT_EQ(ReadEntry(check, "solo"), "after!!");
}

TEST_F(CPackTest, RewritingAnEntryMovesLargeLaterEntriesWhole) {
    // The later entries together are larger than one copy step, so a partial move shows.
    const std::vector<ZipItem> items = {{"a.txt", "alpha"},
                                        {"b.txt", "bravo"},
                                        {"c.bin", Pattern('c', 30000)},
                                        {"d.bin", Pattern('d', 70001)},
                                        {"e.bin", Pattern('e', 4099)}};
    // Each pass starts from a fresh copy of the pack and rewrites one entry, so the first, middle
    // and last positions are all covered.
    for (const char* rewritten : {"a.txt", "b.txt", "c.bin", "d.bin", "e.bin"}) {
        const std::string path = folder + "/large.zip";
        WriteBytes(path, BuildZip(items));
        // At 12345 bytes, the new data is larger than a.txt, b.txt and e.bin but smaller than
        // c.bin and d.bin, so rewrites both grow and shrink an entry.
        const std::string fresh = Pattern('z', 12345);
        {
            CPackReader reader;
            ASSERT_TRUE(reader.Open(path.c_str(), 1, "", false, kFileVerbatim)) << rewritten;
            CStream* s = reader.OpenEntry(rewritten, kFileCreate | kFileWrite);
            ASSERT_NE(s, nullptr) << rewritten;
            s->Write(fresh.data(), static_cast<uint32_t>(fresh.size()));
            delete s;
        }
        CPackReader again;
        ASSERT_TRUE(again.Open(path.c_str(), 0, "", false, kFileVerbatim)) << rewritten;
        EXPECT_EQ(again.GetLoadedCount(), items.size()) << rewritten;
        for (const ZipItem& item : items) {
            const std::string want = item.name == rewritten ? fresh : item.data;
            // Comparing with == inside EXPECT_TRUE keeps a failure from printing tens of kilobytes
            // of both strings.
            EXPECT_TRUE(ReadEntry(again, item.name.c_str()) == want) << "rewrote " << rewritten << ", read " << item.name;
        }
        if (HaveTool("unzip")) {
            EXPECT_TRUE(StandardToolAccepts(path)) << rewritten;
        }
    }
}

// A pack opened with the deferred flag touches the file only on first use and lets it go after
// each use. A pack opened at once holds one descriptor until Close.
TEST_F(CPackTest, DeferredPackIsClosedAgainAfterEachUse) {
    const std::string path = folder + "/deferred.zip";
    WriteBytes(path, BuildZip({{"one.txt", "first"}, {"two.txt", "second"}}));
    CPackReader reader;
    // The fourth argument, true here, defers loading the directory.
    ASSERT_TRUE(reader.Open(path.c_str(), 1, "", true, kFileVerbatim));
    EXPECT_EQ(OpenHandlesTo(path), 0);  // nothing is read before the first use
    EXPECT_TRUE(reader.Contains("one.txt"));
    EXPECT_TRUE(reader.IsLoaded());
    EXPECT_EQ(OpenHandlesTo(path), 0);  // the directory was read and the file let go
    CStream* s = reader.OpenEntry("two.txt", kFileRead);
    ASSERT_NE(s, nullptr);
    // An open entry stream holds exactly one descriptor to the pack, and deleting the stream
    // releases it.
    EXPECT_EQ(OpenHandlesTo(path), 1);
    delete s;
    EXPECT_EQ(OpenHandlesTo(path), 0);
    EXPECT_EQ(ReadEntry(reader, "one.txt"), "first");
    EXPECT_EQ(OpenHandlesTo(path), 0);

    // Opened at once, the pack stays open for its entries.
    CPackReader kept;
    ASSERT_TRUE(kept.Open(path.c_str(), 1, "", false, kFileVerbatim));
    EXPECT_EQ(OpenHandlesTo(path), 1);
    EXPECT_EQ(ReadEntry(kept, "two.txt"), "second");
    EXPECT_EQ(OpenHandlesTo(path), 1);
    kept.Close();
    EXPECT_EQ(OpenHandlesTo(path), 0);
}

TEST_F(CPackTest, StandardToolPacksReadBack) {
    // The test is skipped, not failed, where the zip tool is absent.
    if (!HaveTool("zip")) GTEST_SKIP() << "no zip tool";
    WriteBytes(folder + "/src/Top.txt", "top file");
    WriteBytes(folder + "/src/sub/Inner.bin", std::string(5000, 'i'));
    // -0 stores the files uncompressed, -r recurses into sub, and -X leaves out extra file
    // attributes. The names are then looked up below in a case different from the one on disk.
    const std::string cmd = "cd '" + folder + "/src' && zip -q -0 -r -X ../tool.zip . >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    CPackReader reader;
    ASSERT_TRUE(reader.Open((folder + "/tool.zip").c_str(), 0, "", false, kFileVerbatim));
    EXPECT_EQ(ReadEntry(reader, "top.txt"), "top file");
    EXPECT_EQ(ReadEntry(reader, "SUB/inner.bin"), std::string(5000, 'i'));
}

TEST_F(CPackTest, DamagedPacksFailToOpen) {
    const std::string good = BuildZip({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}});
    ZipLayout comment;
    comment.comment = "a comment";
    ZipLayout farOffset;
    farOffset.directoryOffsetOverride = 100000;
    ZipLayout noOffset;
    noOffset.directoryOffsetOverride = 0xFFFFFFFFLL;
    ZipLayout wrongOffset;
    wrongOffset.directoryOffsetOverride = 3;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Besides truncation and an empty file, a comment after the end record is refused, as are
    // directory offsets past the file, all ones, or pointing into entry data.
    std::vector<Case> cases = {
        {"empty_file", ""},
        {"shorter_than_end_record", good.substr(good.size() - 10)},
        {"truncated_tail", good.substr(0, good.size() - 5)},
        {"with_comment", BuildZip({{"a", "a"}}, comment)},
        {"directory_beyond_file", BuildZip({{"a", "a"}}, farOffset)},
        {"directory_offset_all_ones", BuildZip({{"a", "a"}}, noOffset)},
        {"directory_offset_into_data", BuildZip({{"a", "a"}}, wrongOffset)},
    };
    // A central entry whose data would run past the directory.
    std::string lying = good;
    // This finds the first central header, the one for a.txt, by its signature.
    const size_t central = lying.find("PK\x01\x02");
    // Each size field's low byte goes from 4 to 127, so a.txt claims 127 bytes where only 4 were
    // written, and its data would run into the following headers.
    lying[central + 24] = static_cast<char>(0x7F);  // size field
    lying[central + 20] = static_cast<char>(0x7F);  // packed size field
    cases.push_back({"entry_size_beyond_directory", lying});
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name + ".zip";
        WriteBytes(path, c.bytes);
        CPackReader reader;
        EXPECT_FALSE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim)) << c.name;
    }
}

// The end record claims 0, 1 or 9 entries against 2 real ones. The loaded count is the smaller of
// the claim and what is present: 0 gives 0, 1 gives 1, 9 gives 2.
TEST_F(CPackTest, LyingEntryCountsReadOnlyWhatIsThere) {
    for (int count : {0, 1, 9}) {
        ZipLayout layout;
        layout.countOverride = count;
        const std::string path = folder + "/count.zip";
        WriteBytes(path, BuildZip({{"a", "A"}, {"b", "B"}}, layout));
        CPackReader reader;
        ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim)) << count;
        EXPECT_EQ(reader.GetLoadedCount(), static_cast<uint32_t>(count < 2 ? count : 2)) << count;
    }
}

// Entry names with a parent step or a leading slash are never found by lookup, while an ordinary
// name in the same pack still is.
TEST_F(CPackTest, NamesReachingOutsideTheFolderAreNeverFound) {
    const std::string path = folder + "/evil.zip";
    WriteBytes(path, BuildZip({{"../escape.txt", "x"}, {"/abs.txt", "y"}, {"ok/../../up.txt", "z"}, {"fine.txt", "f"}}));
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0, "", false, kFileVerbatim));
    EXPECT_FALSE(reader.Contains("../escape.txt"));
    EXPECT_FALSE(reader.Contains("/abs.txt"));
    EXPECT_FALSE(reader.Contains("ok/../../up.txt"));
    EXPECT_EQ(ReadEntry(reader, "fine.txt"), "f");
}

using PackDeathTest = CPackTest;

TEST_F(PackDeathTest, CompressedEntryEndsTheProcess) {
    ZipItem deflated{"packed.txt", "data"};
    // Method 8 is deflate in the zip format, which the reader does not read.
    deflated.method = 8;
    const std::string path = folder + "/deflated.zip";
    WriteBytes(path, BuildZip({deflated}));
    CPackReader reader;
    // EXPECT_EXIT runs Open in a child process, which must exit with code 255 and print text
    // matching the pattern.
    EXPECT_EXIT(reader.Open(path.c_str(), 0, "", false, kFileVerbatim), ::testing::ExitedWithCode(255),
                "Compressed Zip File Found.*unsupported type of compression");
}

// A damaged pack opened with loading deferred still opens, because nothing is read yet. The first
// Contains loads it and ends the process.
TEST_F(PackDeathTest, DamagedDeferredPackEndsTheProcessOnFirstUse) {
    const std::string path = folder + "/late.zip";
    WriteBytes(path, "garbage that is long enough to hold an end record but is none");
    CPackReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 1, "", true, kFileVerbatim));
    EXPECT_EXIT(reader.Contains("x"), ::testing::ExitedWithCode(255),
                "FATAL ERROR IN ZIP.*It may be an empty or damaged archive.");
}

}  // namespace

// Whatever stands at the usual temporary name of a pack being rewritten (a pipe, a link to a file
// elsewhere, a folder, a file left by a crash) is neither written into nor through, and the rewrite
// still happens, for an appended entry and for an entry rewritten in place alike.
TEST_F(CPackTest, RewritesMakeTheirTemporaryFileAnew) {
    enum class Planted { Pipe, Link, Folder, Stale };
    const struct {
        const char* name;
        Planted what;
    } kinds[] = {{"a pipe", Planted::Pipe},
                 {"a link to a file outside", Planted::Link},
                 {"a folder", Planted::Folder},
                 {"a stale file", Planted::Stale}};
    const struct {
        const char* name;
        bool inPlace;
    } ways[] = {{"appending", false}, {"rewriting in place", true}};
    const std::string outside = folder + "/outside.bin";
    for (const auto& way : ways) {
        for (const auto& kind : kinds) {
            const std::string name = std::string(kind.name) + ", " + way.name;
            const std::string path = folder + "/planted.zip";
            const std::string temp = path + "~tmp";
            // remove_all clears whatever the previous pass left at the temporary name, a folder
            // included, before a new kind is planted.
            std::filesystem::remove_all(temp);
            // The outside file is reset to "kept" on each pass, so the check below shows whether
            // the rewrite wrote through a link.
            WriteBytes(outside, "kept");
            WriteBytes(path, BuildZip({{"a", "alpha"}}));
            switch (kind.what) {
                case Planted::Pipe: ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0) << name; break;
                case Planted::Link: std::filesystem::create_symlink(outside, temp); break;
                case Planted::Folder: std::filesystem::create_directory(temp); break;
                case Planted::Stale: WriteBytes(temp, "left by a crash"); break;
            }
            // The reading end is held, so that whatever is written into the pipe waits there.
            const int pipeReader = kind.what == Planted::Pipe ? ::open(temp.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            if (way.inPlace) {
                CPackReader reader;
                ASSERT_TRUE(reader.Open(path.c_str(), 1, "", false, kFileVerbatim)) << name;
                CStream* s = reader.OpenEntry("a", kFileCreate | kFileWrite);
                ASSERT_NE(s, nullptr) << name;
                s->Write("ALPHA", 5);
                delete s;
            } else {
                CFileBuf w;
                ASSERT_TRUE(w.Open((path + ";b").c_str(), kFileCreate | kFileWrite)) << name;
                w.WriteText("bravo");
            }
            // FIONREAD gives the count of unread bytes in the pipe, so 0 means the rewrite wrote
            // nothing into it.
            if (pipeReader >= 0) {
                int waiting = -1;
                EXPECT_EQ(::ioctl(pipeReader, FIONREAD, &waiting), 0) << name;
                EXPECT_EQ(waiting, 0) << name;
                ::close(pipeReader);
            }
            EXPECT_EQ(ReadBytes(outside), "kept") << name;
            struct stat st;
            // lstat, not stat, so a pack replaced by a link to a regular file would not pass the
            // regular-file check.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
            CPackReader again;
            ASSERT_TRUE(again.Open(path.c_str(), 0, "", false, kFileVerbatim)) << name;
            // Appending leaves entry a as it was and adds b, while rewriting in place replaces a's
            // bytes.
            EXPECT_EQ(ReadEntry(again, "a"), way.inPlace ? "ALPHA" : "alpha") << name;
            if (!way.inPlace) {
                EXPECT_EQ(ReadEntry(again, "b"), "bravo") << name;
            }
        }
    }
}
