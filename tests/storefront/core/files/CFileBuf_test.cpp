// The file buffer: the open-mode matrix, typed values, text lines, pseudo-paths, the compressed
// form and the whole-file helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/storefront/core/files/FileTests_helpers.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"

namespace {

class FileBufTest : public ::testing::Test {
protected:
    // Resets the file layer before and after each test, so state held by the layer does not leak
    // between tests.
    void SetUp() override {
        ResetFileLayer();
        folder = ScratchFolder();
    }
    void TearDown() override { ResetFileLayer(); }
    std::string folder;
};

struct ModeCase {
    const char* name;
    uint32_t mode;
    bool fileExists;
    bool opens;
    // The sentinel "-" cannot be a real expected content, so it doubles as the "must not exist"
    // flag.
    std::string contentAfterWritingX;  // "-" when the file must not exist afterwards
};

TEST_F(FileBufTest, OpenModeMatrix) {
    // Worked outcomes: updating "old" writes X over the first byte, giving "Xld". Create truncates
    // to "X". Write on a missing file without create fails and leaves nothing. With no read or
    // write bit, or with packs-only, the disk file is never opened.
    const std::vector<ModeCase> cases = {
        {"read_existing", kFileRead, true, true, "old"},
        {"read_missing", kFileRead, false, false, "-"},
        {"update_existing", kFileWrite | kFileRead, true, true, "Xld"},
        {"update_missing", kFileWrite, false, false, "-"},
        {"create_existing_truncates", kFileCreate | kFileWrite, true, true, "X"},
        {"create_missing", kFileCreate | kFileWrite, false, true, "X"},
        {"no_read_or_write_bit", 0, true, false, "old"},
        {"packs_only_never_disk", kFileRead | kFilePacksOnly, true, false, "old"},
        {"create_packs_only_never_disk", kFileCreate | kFileWrite | kFilePacksOnly, false, false, "-"},
    };
    for (const ModeCase& c : cases) {
        const std::string path = folder + "/" + c.name + ".txt";
        if (c.fileExists) WriteBytes(path, "old");
        CFileBuf f;
        EXPECT_EQ(f.Open(path.c_str(), c.mode), c.opens) << c.name;
        EXPECT_EQ(f.IsOpen(), c.opens) << c.name;
        // Writes only when the file opened with the write bit.
        if (c.opens && (c.mode & kFileWrite)) {
            EXPECT_EQ(f.Write("X", 1), 1u) << c.name;
        }
        f.Close();
        if (c.contentAfterWritingX == "-")
            EXPECT_FALSE(FileExists(path)) << c.name;
        else
            EXPECT_EQ(ReadBytes(path), c.contentAfterWritingX) << c.name;
    }
}

TEST_F(FileBufTest, RelativePathsAreJoinedToTheDataRootAndAbsoluteOnesAreNot) {
    WriteBytes(folder + "/data/Sub/file.txt", "inside");
    // A relative path is joined to DataRoot. The root is set back to "." before the absolute case,
    // so that case cannot pass by joining.
    DataRoot() = (folder + "/data").c_str();
    CFileBuf f;
    ASSERT_TRUE(f.Open("SUB\\FILE.TXT", kFileRead));  // separators and case do not matter
    char b[6];
    EXPECT_EQ(f.Read(b, 6), 6u);
    EXPECT_EQ(std::string(b, 6), "inside");
    f.Close();
    DataRoot() = ".";
    const std::string absolute = std::string(PELMO_TEST_INPUTS) + "/plain.txt";
    ASSERT_TRUE(f.Open(absolute.c_str(), kFileRead));
    // An absolute path marks the mode with both kFileVerbatim and kFileAbsolute.
    EXPECT_EQ(f.GetMode() & (kFileVerbatim | kFileAbsolute), kFileVerbatim | kFileAbsolute);
}

TEST_F(FileBufTest, CreateMakesMissingFoldersOnlyWhenAsked) {
    CFileBuf f;
    const std::string path = folder + "/a/b/c.txt";
    // Without kFileMakeFolders, creating inside missing folders fails.
    EXPECT_FALSE(f.Open(path.c_str(), kFileCreate | kFileWrite));
    ASSERT_TRUE(f.Open(path.c_str(), kFileCreate | kFileWrite | kFileMakeFolders));
    f.WriteText("ok");
    f.Close();
    EXPECT_EQ(ReadBytes(path), "ok");
}

TEST_F(FileBufTest, OpenFileCountsFollowOpenAndClose) {
    // The counts are shared across all instances. Leaving the inner scope destroys a and b, which
    // brings the count back.
    const uint32_t before = CFileBuf::GetOpenFileCount();
    WriteBytes(folder + "/x", "x");
    {
        CFileBuf a, b;
        ASSERT_TRUE(a.Open((folder + "/x").c_str(), kFileRead));
        ASSERT_TRUE(b.Open((folder + "/x").c_str(), kFileRead));
        EXPECT_EQ(CFileBuf::GetOpenFileCount(), before + 2);
        EXPECT_GE(CFileBuf::GetPeakOpenFileCount(), before + 2);
    }
    EXPECT_EQ(CFileBuf::GetOpenFileCount(), before);
}

TEST_F(FileBufTest, TypedValuesRoundTripLittleEndian) {
    const std::string path = folder + "/typed.bin";
    CFileBuf w;
    ASSERT_TRUE(w.Open(path.c_str(), kFileCreate | kFileWrite));
    w.WriteU32(0x11223344);
    w.WriteU8(0xAB);
    w.WriteChar('z');
    w.WriteString("hello");
    w.WriteString("");
    w.WriteText("raw");
    w.Close();
    const std::string bytes = ReadBytes(path);
    // The expected layout: U32 as 44 33 22 11, then the U8, then the char as one byte. Each string
    // is a four-byte length followed by its bytes with no terminator, so the empty string is just
    // four zeros. WriteText adds raw bytes with no length. That totals 4 + 1 + 1 + 4 + 5 + 4 + 3 =
    // 22 bytes.
    EXPECT_EQ(bytes, std::string("\x44\x33\x22\x11\xAB" "z" "\x05\0\0\0" "hello" "\0\0\0\0" "raw", 22));

    CFileBuf r;
    ASSERT_TRUE(r.Open(path.c_str(), kFileRead));
    EXPECT_EQ(r.ReadU32(), 0x11223344u);
    EXPECT_EQ(r.ReadU8(), 0xABu);
    EXPECT_EQ(r.ReadU8(), static_cast<uint8_t>('z'));
    char buffer[16];
    ASSERT_TRUE(r.ReadString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "hello");
    char* heap = nullptr;
    ASSERT_TRUE(r.ReadStringAlloc(&heap));
    EXPECT_STREQ(heap, "");
    std::free(heap);
    EXPECT_EQ(r.GetSmallReadCount(), 6u);
}

TEST_F(FileBufTest, ReadStringWithOversizeLengthFailsWithoutWriting) {
    const std::string path = folder + "/bad.bin";
    WriteBytes(path, std::string("\x10\0\0\0abc", 7));  // claims 16 characters, holds 3
    CFileBuf r;
    ASSERT_TRUE(r.Open(path.c_str(), kFileRead));
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    // errno is cleared first, so ERANGE shows that this call set it.
    errno = 0;
    EXPECT_FALSE(r.ReadString(buffer, sizeof buffer));
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(buffer[0], '#');
    // A length that fits the file but not the caller's buffer is refused the same way.
    WriteBytes(path, std::string("\x05\0\0\0abcde", 9));
    // Reopens the same object on the rewritten file. Five characters plus a terminator need six
    // bytes, which is more than the four offered.
    ASSERT_TRUE(r.Open(path.c_str(), kFileRead));
    EXPECT_FALSE(r.ReadString(buffer, 4));
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(FileBufTest, ClosedFileAnswersNeutralValues) {
    CFileBuf f;
    char b;
    // With no file open, reads and writes give 0, Tell gives −1, the size is 0, and Seek and
    // DetachData fail.
    EXPECT_EQ(f.Read(&b, 1), 0u);
    EXPECT_EQ(f.Write(&b, 1), 0u);
    EXPECT_EQ(f.Tell(), -1);
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_FALSE(f.Seek(0));
    EXPECT_EQ(f.DetachData(), nullptr);
    EXPECT_FALSE(f.Open((folder + "/missing").c_str(), kFileRead));
    EXPECT_FALSE(f.IsOpen());
    // An empty path does not open.
    EXPECT_FALSE(f.Open("", kFileRead));
}

TEST_F(FileBufTest, IndentedLines) {
    const std::string path = folder + "/lines.txt";
    CFileBuf w;
    ASSERT_TRUE(w.Open(path.c_str(), kFileCreate | kFileWrite));
    w.Unindent();  // at depth 0: nothing
    w.WriteLine("{");
    w.Indent();
    w.WriteLine("a");
    w.Indent();
    w.WriteLine("b");
    w.Unindent();
    w.Unindent();
    w.WriteLine("}");
    EXPECT_EQ(w.GetLineCount(), 4u);
    w.Close();
    // Each line ends in CR LF and is indented by one tab per level. The extra Unindent at the
    // start left the depth at 0.
    EXPECT_EQ(ReadBytes(path), "{\r\n\ta\r\n\t\tb\r\n}\r\n");

    CFileBuf d;
    ASSERT_TRUE(d.Open(path.c_str(), kFileCreate | kFileWrite));
    // After DisableIndent, Indent has no effect on later lines.
    d.DisableIndent();
    d.Indent();
    d.WriteLine("a");
    d.Unindent();
    d.Close();
    EXPECT_EQ(ReadBytes(path), "a\r\n");
}

TEST_F(FileBufTest, NonBlankLinesAndBoundedLineCopies) {
    const std::string path = folder + "/text.txt";
    WriteBytes(path, " \t\r\n\r\nfirst\r\nlonger line\r\n");
    CFileBuf r;
    ASSERT_TRUE(r.Open(path.c_str(), kFileRead));
    CRefString line;
    // The whitespace-only line and the empty line are skipped.
    ASSERT_TRUE(r.ReadNonBlankLine(line));
    EXPECT_EQ(line.Compare("first"), 0);
    char small[6];
    EXPECT_FALSE(r.ReadLineInto(small, sizeof small));  // 11 characters + NUL do not fit
    // The failed bounded copy still consumed "longer line", so no non-blank line is left.
    EXPECT_FALSE(r.ReadNonBlankLine(line));
}

TEST_F(FileBufTest, PseudoPathTakesOverARegisteredStream) {
    auto* stream = new CMemoryStream();
    stream->Write("memory!", 7);
    stream->SeekTo(0);
    const uint32_t id = RegisterPseudoPathStream(stream);
    const CRefString path = PseudoPathFor(id);
    // The path is "~CFileBuf 0x" followed by eight hex digits, 20 characters in all.
    EXPECT_EQ(std::strncmp(path.c_str(), "~CFileBuf 0x", 12), 0);
    EXPECT_EQ(path.Length(), 20u);
    CFileBuf f;
    ASSERT_TRUE(f.Open(path.c_str(), kFileRead));
    EXPECT_EQ(f.GetStream(), stream);
    char b[7];
    EXPECT_EQ(f.Read(b, 7), 7u);
    f.Close();  // the stream went with the file
    CFileBuf again;
    // Opening the path hands the stream to the file, and Close disposes of it along with the file.
    // A second open finds nothing registered.
    EXPECT_FALSE(again.Open(path.c_str(), kFileRead));  // taken over once only

    // These are rejected: too few digits, an id of zero and non-hex digits.
    for (const char* bad : {"~CFileBuf 0x0100", "~CFileBuf 0x00000000", "~CFileBuf 0xZZ000000"}) {
        CFileBuf g;
        EXPECT_FALSE(g.Open(bad, kFileRead)) << bad;
    }
}

TEST_F(FileBufTest, EachRegisteredStreamOpensByItsOwnPseudoPath) {
    const char* texts[] = {"first stream", "second stream", "third stream"};
    uint32_t ids[3];
    for (int i = 0; i < 3; ++i) {
        auto* stream = new CMemoryStream();
        stream->Write(texts[i], static_cast<uint32_t>(std::strlen(texts[i])));
        stream->SeekTo(0);
        ids[i] = RegisterPseudoPathStream(stream);
    }
    EXPECT_NE(ids[0], ids[1]);
    // Every digit pair counts: a path that differs from a registered one in any byte names nothing.
    for (uint32_t other : {0x100u, 0x10000u, 0x1000000u}) {
        CFileBuf near;
        EXPECT_FALSE(near.Open(PseudoPathFor(ids[1] + other).c_str(), kFileRead)) << std::hex << other;
    }
    // Later registrations first, then the earliest: each path names its own stream.
    for (int i : {1, 2, 0}) {
        CFileBuf f;
        ASSERT_TRUE(f.Open(PseudoPathFor(ids[i]).c_str(), kFileRead)) << texts[i];
        std::string got(static_cast<size_t>(f.GetSize()), '\0');
        f.Read(got.data(), static_cast<uint32_t>(got.size()));
        EXPECT_EQ(got, texts[i]);
    }
    // The digits name the id lowest byte first.
    EXPECT_STREQ(PseudoPathFor(0x12345678u).c_str(), "~CFileBuf 0x78563412");
}

TEST_F(FileBufTest, CompressedFormRoundTripAndPlainFallback) {
    const std::string path = folder + "/packed.bin";
    std::string payload;
    for (int i = 0; i < 2000; ++i) payload += static_cast<char>('a' + i % 7);
    {
        CFileBuf w;
        // The file is written only when it closes, here when w is destroyed at the end of the
        // block.
        ASSERT_TRUE(w.Open(path.c_str(), kFileCreate | kFileWrite | kFileCompressed));
        EXPECT_FALSE(FileExists(path));  // nothing reaches the disk before Close
        w.Write(payload.data(), static_cast<uint32_t>(payload.size()));
    }
    const std::string stored = ReadBytes(path);
    ASSERT_GT(stored.size(), 9u);
    // The stored form begins with the byte 1. The seven-letter cycle makes the stored output
    // shorter than the 2000-byte payload.
    EXPECT_EQ(stored[0], 1);
    EXPECT_LT(stored.size(), payload.size());

    CFileBuf r;
    ASSERT_TRUE(r.Open(path.c_str(), kFileRead | kFileCompressed));
    ASSERT_EQ(r.GetSize(), 2000);
    std::string back(2000, '\0');
    EXPECT_EQ(r.Read(back.data(), 2000), 2000u);
    EXPECT_EQ(back, payload);

    const std::string plain = folder + "/plain.txt";
    WriteBytes(plain, "not compressed");
    // A plain file opened with kFileCompressed is read as it stands, starting at position 0.
    ASSERT_TRUE(r.Open(plain.c_str(), kFileRead | kFileCompressed));
    EXPECT_EQ(r.Tell(), 0);
    CRefString line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line.Compare("not compressed"), 0);
}

TEST_F(FileBufTest, WholeFileInMemory) {
    const std::string path = folder + "/whole.txt";
    WriteBytes(path, "l1\nl2");
    CFileBuf r;
    ASSERT_TRUE(r.Open(path.c_str(), kFileRead | kFileWholeInMemory));
    EXPECT_TRUE(r.GetStream()->IsMemory());
    // DetachData hands the in-memory buffer to the caller, who releases it with free.
    uint8_t* data = r.DetachData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, "l1\nl2", 5), 0);
    std::free(data);
}

// Records each value passed to the progress callback, so tests can count and check them.
std::vector<float> g_progress;
void Progress(float f) { g_progress.push_back(f); }

TEST_F(FileBufTest, CopyCompareAndMove) {
    const std::string a = folder + "/a.bin", b = folder + "/b.bin";
    std::string content(600000, 'q');
    // Only the last byte differs, so the equality check must reach the end of both files.
    content[599999] = 'z';
    WriteBytes(a, content);
    g_progress.clear();
    ASSERT_TRUE(CFileBuf::CopyFileBuf(a.c_str(), 0, b.c_str(), 0, Progress));
    EXPECT_EQ(ReadBytes(b), content);
    // No file with the ~tmp suffix is left beside the target after a successful copy.
    EXPECT_FALSE(FileExists(b + "~tmp"));
    ASSERT_EQ(g_progress.size(), 4u);  // 0, before each of two chunks, 1
    EXPECT_FLOAT_EQ(g_progress.front(), 0.0f);
    EXPECT_FLOAT_EQ(g_progress.back(), 1.0f);

    CFileBuf fa, fb;
    ASSERT_TRUE(fa.Open(a.c_str(), kFileRead));
    ASSERT_TRUE(fb.Open(b.c_str(), kFileRead));
    EXPECT_TRUE(fa.ContentEquals(fb));
    fb.Close();
    WriteBytes(b, content.substr(0, 599999) + "y");
    ASSERT_TRUE(fb.Open(b.c_str(), kFileRead));
    EXPECT_FALSE(fa.ContentEquals(fb));

    const std::string m = folder + "/move.bin";
    WriteBytes(m, "0123456789");
    CFileBuf fm;
    ASSERT_TRUE(fm.Open(m.c_str(), kFileWrite | kFileRead));
    // MoveBlock(2, 6, 4) copies bytes 6 to 9 ("6789") onto positions 2 to 5. MoveBlock(6, 2, 4)
    // returns false and leaves the file unchanged. (3, 3, 4) succeeds and changes nothing.
    // Together these give "0167896789".
    EXPECT_TRUE(fm.MoveBlock(2, 6, 4));
    EXPECT_FALSE(fm.MoveBlock(6, 2, 4));
    EXPECT_TRUE(fm.MoveBlock(3, 3, 4));
    fm.Close();
    EXPECT_EQ(ReadBytes(m), "0167896789");
}

TEST_F(FileBufTest, ShortWriteMakesCopyFalse) {
    const std::string a = folder + "/big.bin";
    WriteBytes(a, std::string(700000, 'w'));
    CFileBuf from, to;
    ASSERT_TRUE(from.Open(a.c_str(), kFileRead));
    // Writes to /dev/full fail for lack of space. The test is skipped where that device cannot be
    // opened.
    if (!to.Open("/dev/full", kFileCreate | kFileWrite)) GTEST_SKIP() << "no /dev/full";
    g_progress.clear();
    EXPECT_FALSE(from.CopyTo(to, Progress));
    // A failed copy never reports completion at 1.
    EXPECT_TRUE(g_progress.empty() || g_progress.back() < 1.0f);
}

TEST_F(FileBufTest, UpdateModeMixesReadsWritesAndTruncation) {
    const std::string path = folder + "/mixed.bin";
    WriteBytes(path, "abcdefghij");
    CFileBuf f;
    ASSERT_TRUE(f.Open(path.c_str(), kFileWrite | kFileRead));
    char b[16] = {};
    ASSERT_EQ(f.Read(b, 2), 2u);
    // After reading 2 bytes, the write goes to position 2 even though more was read ahead, so the
    // next read starts at 4 and gives "efg".
    EXPECT_EQ(f.Write("XY", 2), 2u);  // lands after what was read, not after the read-ahead
    ASSERT_EQ(f.Read(b, 3), 3u);
    EXPECT_EQ(std::string(b, 3), "efg");
    ASSERT_TRUE(f.Seek(0));
    ASSERT_EQ(f.Read(b, 10), 10u);
    EXPECT_EQ(std::string(b, 10), "abXYefghij");
    // Truncates to "abXY". A read from position 2 then returns only the 2 bytes left.
    EXPECT_TRUE(f.SetSize(4));
    EXPECT_EQ(f.GetSize(), 4);
    ASSERT_TRUE(f.Seek(2));
    EXPECT_EQ(f.Read(b, 10), 2u);
    EXPECT_EQ(std::string(b, 2), "XY");
    // From position 4, −5 would land before the start, so the seek fails.
    EXPECT_FALSE(f.SeekRelative(-5));
    f.Close();
    EXPECT_EQ(ReadBytes(path), "abXY");
}

TEST_F(FileBufTest, ExistsLooksOnDisk) {
    WriteBytes(folder + "/here.txt", "x");
    // Flags 0 are passed. The check is made against files on disk.
    EXPECT_TRUE(CFileBuf::Exists((folder + "/here.txt").c_str(), 0));
    EXPECT_FALSE(CFileBuf::Exists((folder + "/gone.txt").c_str(), 0));
}

}  // namespace
