// File specs, file lists and folder enumeration over disk folders and mounted packs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/storefront/core/files/FileTests_helpers.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {

// Each of the twelve files holds its own relative name as its bytes, so a file's size equals its
// name's length: "a.txt" is 5 bytes, which the pack test below relies on.
class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mounted packs are reset first, so none left by an earlier test joins these listings.
        ResetFileLayer();
        root = ScratchFolder();
        for (const char* f : {"a.txt", "B/a.txt", "B/Z.txt", "-dash/d.txt", "-dash/inner/e.txt", ".hidden.txt",
                              "cache/c.zip", "z.zip", "sub/x.ZIP", "sub/cache/y.zip", "sub/Cache.zip", "note.md"})
            WriteBytes(root + "/" + f, f);
        // Relative specs resolve under the scratch folder from here on, and listed names come back
        // relative to it.
        DataRoot() = root.c_str();
    }
    void TearDown() override { ResetFileLayer(); }

    // Names are returned in the list's own order, so every expectation also pins the sort order.
    std::vector<std::string> List(const CFileSpec& spec, uint32_t flags = 0) {
        CFileList list;
        list.Scan(spec, flags);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetNameText(i));
        return names;
    }
    std::string root;
};

using Names = std::vector<std::string>;

// A fresh spec starts with flags 1. AddExtension drops a leading dot (".a" is stored as "a") and
// keeps at most five extensions, so "f" is dropped. A later Set("Resources/", true) replaces them
// with a single extension and base name "-".
TEST_F(FileListTest, SpecRules) {
    CFileSpec spec;
    EXPECT_EQ(spec.GetFlags(), 1u);
    for (const char* e : {".a", "b", "c", "d", "e", "f"}) spec.AddExtension(e);
    EXPECT_EQ(spec.GetExtensionCount(), 5u);
    EXPECT_EQ(spec.GetExtension(0).Compare("a"), 0);
    spec.Set("Resources/", true);
    EXPECT_EQ(spec.GetKind(), 1u);
    EXPECT_EQ(spec.GetBaseName().Compare("-"), 0);
    EXPECT_EQ(spec.GetExtensionCount(), 1u);
}

// Flags 0 enter every folder, 1 skips folders whose name starts with '-', and 2 stays in the
// starting folder. ".hidden.txt" is listed in no case. "TXT" matches the lower-case files. Within
// a folder files come before subfolders, and "B/a.txt" precedes "B/Z.txt" although 'Z' sorts
// before 'a' by byte, so sorting ignores case.
TEST_F(FileListTest, DiskWalkByRecursion) {
    struct Case {
        const char* name;
        uint32_t recursion;
        Names expected;
    };
    const std::vector<Case> cases = {
        {"all_but_dash_folders", 1, {"a.txt", "B/a.txt", "B/Z.txt"}},
        {"every_folder", 0, {"a.txt", "-dash/d.txt", "-dash/inner/e.txt", "B/a.txt", "B/Z.txt"}},
        {"this_folder_only", 2, {"a.txt"}},
    };
    for (const Case& c : cases) {
        CFileSpec spec;
        spec.SetNameAndExtension("", "TXT");
        spec.SetFlags(c.recursion);
        EXPECT_EQ(List(spec), c.expected) << c.name;
    }
}

TEST_F(FileListTest, NamesAreRelativeToTheDataRootWhateverItsEnding) {
    // The root is stripped from listed names whether it ends in nothing, '/' or '\\'.
    for (const std::string& dataRoot : {root, root + "/", root + "\\"}) {
        DataRoot() = dataRoot.c_str();
        CFileSpec spec;
        spec.SetNameAndExtension("B/", "txt");
        EXPECT_EQ(List(spec), (Names{"B/a.txt", "B/Z.txt"})) << dataRoot;
    }
}

TEST_F(FileListTest, BareNamesBaseNamesAndNoExtension) {
    CFileSpec spec;
    spec.SetNameAndExtension("b", "txt");  // matched to "B" without case
    // With bare names on, the "B/" prefix is dropped from each listed name.
    spec.SetBareNames(1);
    EXPECT_EQ(List(spec), (Names{"a.txt", "Z.txt"}));
    CFileSpec none;
    // An empty folder on an otherwise default spec lists nothing.
    none.SetFolder("");
    EXPECT_TRUE(List(none).empty());
    CFileSpec any;
    any.SetNameAndExtension("", "");
    // Base name "n" with an empty extension, kept to the top folder by flags 2, selects note.md
    // and no other top-level file.
    any.SetBaseName("n");
    any.SetFlags(2);
    EXPECT_EQ(List(any), (Names{"note.md"}));
}

// "cache/c.zip" and "sub/cache/y.zip" sit in folders named cache and are left out. "sub/Cache.zip"
// is a file and is kept. "x.ZIP" matches without case and sorts after "Cache.zip".
TEST_F(FileListTest, ZipListingSkipsCacheFolders) {
    CFileSpec spec;
    spec.SetNameAndExtension("", "zip");
    spec.SetFlags(0);
    EXPECT_EQ(List(spec), (Names{"z.zip", "sub/Cache.zip", "sub/x.ZIP"}));
}

// Folders are listed in sorted order. "-dash" itself is listed but "-dash/inner" is not, while
// "sub/cache" is listed.
TEST_F(FileListTest, FolderListingListsDashFoldersWithoutEnteringThem) {
    CFileSpec spec;
    spec.Set("", false);
    EXPECT_EQ(List(spec), (Names{"-dash", "B", "cache", "sub", "sub/cache"}));
}

// With kFileVerbatim and an absolute folder, names keep the full path instead of being made
// relative.
TEST_F(FileListTest, VerbatimFoldersReportFullPaths) {
    CFileSpec spec;
    spec.SetNameAndExtension(root.c_str(), "md");
    EXPECT_EQ(List(spec, kFileVerbatim), (Names{root + "/note.md"}));
}

// Names compare without case in Contains, AddIfAbsent and FindIndexByName, and AddIfAbsent returns
// false for a duplicate. A default spec has flags 1, so the count of 3 is "a.txt", "B/a.txt" and
// "B/Z.txt", with "-dash" skipped.
TEST_F(FileListTest, ListContainsWithoutCaseAndVisitorsCount) {
    CFileList list;
    CFileInfo info;
    info.size = 3;
    list.Add("Dir/File.TXT", info);
    EXPECT_TRUE(list.Contains("dir/file.txt"));
    EXPECT_FALSE(AddIfAbsent(list, "DIR/FILE.txt", 1, 1));
    EXPECT_TRUE(AddIfAbsent(list, "other", 7, 9));
    EXPECT_EQ(list.GetSize(1), 7u);
    EXPECT_EQ(list.GetTime(1), 9u);
    EXPECT_EQ(list.FindIndexByName("OTHER", -1), 1);
    list.Clear();
    EXPECT_FALSE(list.Contains("dir/file.txt"));  // a cleared list forgets its names
    EXPECT_TRUE(AddIfAbsent(list, "DIR/FILE.txt", 1, 1));
    CFileCountVisitor counter;
    CFileSpec spec;
    spec.SetNameAndExtension("", "txt");
    EXPECT_EQ(EnumerateFiles(counter, spec, 0), 3u);
}

TEST_F(FileListTest, FileInDiskAndPackIsListedOnceWithTheDiskSize) {
    // The pack's "a.txt" holds 11 bytes against 5 on disk, and "only.txt" holds 9 bytes.
    WriteBytes(root + "/Res.zip", BuildZip({{"a.txt", "packed copy"}, {"only.txt", "pack only"}}));
    ASSERT_TRUE(CPackDirectory::Instance().AddPack("Res.zip", true, 0, "", false, 0));
    // The pack is switched on before the scan so its entries join the listing.
    PacksEnabled() = true;
    CFileList list;
    CFileSpec spec;
    spec.SetNameAndExtension("", "txt");
    spec.SetFlags(2);
    list.Scan(spec, 0);
    // Two entries, not three: the packed "a.txt" merges with the disk file, and "Res.zip" is not a
    // .txt.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.GetNameText(0), "a.txt");
    EXPECT_EQ(list.GetSize(0), 5u);  // the disk's "a.txt"
    EXPECT_STREQ(list.GetNameText(1), "only.txt");
    EXPECT_EQ(list.GetSize(1), 9u);
    // The disk copy wins the open; the listed pack-only entry opens from the pack.
    CFileBuf f;
    ASSERT_TRUE(f.Open("a.txt", kFileRead));
    EXPECT_EQ(f.GetSize(), 5);
    ASSERT_TRUE(f.Open("only.txt", kFileRead));
    EXPECT_EQ(f.GetSize(), 9);
    EXPECT_TRUE(FileExistsOnDisk("a.txt", 0));
    EXPECT_FALSE(FileExistsOnDisk("only.txt", 0));
    // A pack-only entry still reports a non-zero time.
    EXPECT_NE(VfsGetFileTime("only.txt", 0, 3), 0u);
}

// A compiled picture in the cache takes its sheet's time, so that the next start knows it is up to
// date; a caller is told when the time could not be set: nothing there, a link at the name (whose
// target keeps its own time), or a time the disk does not keep.
TEST_F(FileListTest, ACacheFileTakesATimeOnlyWhenItIsThereItself) {
    WriteBytes(root + "/Cache/Pic.frm", "compiled");
    WriteBytes(root + "/outside.txt", "theirs");
    ASSERT_EQ(symlink((root + "/outside.txt").c_str(), (root + "/Cache/Linked.frm").c_str()), 0);
    // The link target's time is read before any change, so the check at the end shows that setting
    // a time through the link left it untouched.
    const uint64_t outsideTime = VfsGetFileTime("outside.txt", 0, kFileTimeWrite);
    // A single fixed time is used for every case, so read-backs can compare exactly.
    const uint64_t time = UnixSecondsToFileTime(1600000000, 500);
    const struct {
        const char* path;
        int which;
        bool set;
    } cases[] = {
        {"Cache/Pic.frm", kFileTimeWrite, true},
        {"Cache/Pic.frm", kFileTimeAccess, true},
        {"Cache/Pic.frm", kFileTimeCreation, false},
        {"Cache/Missing.frm", kFileTimeWrite, false},
        {"Cache/Linked.frm", kFileTimeWrite, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VfsSetFileTime(c.path, time, 0, c.which), c.set) << c.path << " " << c.which;
        // The time is read back only where setting it reported success.
        if (c.set) EXPECT_EQ(VfsGetFileTime(c.path, 0, c.which), time) << c.path << " " << c.which;
    }
    EXPECT_EQ(VfsGetFileTime("outside.txt", 0, kFileTimeWrite), outsideTime);
}

TEST_F(FileListTest, NameTableRowsAndSorting) {
    // The fourth Add is ignored, so this table holds three rows.
    CFileNameTable table(80, 3, 79, true);
    CFileInfo info;
    info.size = 1;
    table.Add("b.red", info);
    info.size = 2;
    table.Add("A.red", info);
    table.Add("c.red", info);
    table.Add("ignored-when-full", info);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_TRUE(table.Contains("B.RED"));
    // After sorting without case the order is "A.red", "b.red", "c.red", so row 1 is "b.red" with
    // size 1.
    table.SortNoCase();
    EXPECT_STREQ(table.GetName(0), "A.red");
    EXPECT_EQ(table.GetSize(1), 1u);
}

// The 14-character name exceeds the 9 allowed here, so Add reports the illegal name and ends the
// process with exit code 255.
TEST(FileNameTableDeathTest, OverlongNameEndsTheProcess) {
    CFileNameTable table(10, 2, 9, false);
    CFileInfo info;
    EXPECT_EXIT(table.Add("0123456789.red", info), ::testing::ExitedWithCode(255),
                "Illegal file name.*\"0123456789.red\" is an illegal file name because it is more than 9 characters long");
}

}  // namespace
