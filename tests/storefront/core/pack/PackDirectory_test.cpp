// The pack directory: which mounted pack answers a path, and the start-up mounting order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/storefront/core/files/FileTests_helpers.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/CStream.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {

// Fixture that also clears the pack module path and the status reporter on teardown, because these
// are global settings that would otherwise carry over into later tests.
class PackDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFileLayer();
        folder = ScratchFolder();
    }
    void TearDown() override {
        ResetFileLayer();
        SetPackModulePath(nullptr);
        SetPackStatusReporter(nullptr);
    }
    std::string folder;
};

// Both packs mount at "/". The one added later answers for a.txt, while the older one still
// supplies b.txt. A missing pack returns false and adds no root, so the count stays 2.
TEST_F(PackDirectoryTest, NewerRootsWinAndOlderOnesBackThemUp) {
    WriteBytes(folder + "/old.zip", BuildZip({{"Res/a.txt", "old a"}, {"Res/b.txt", "old b"}}));
    WriteBytes(folder + "/new.zip", BuildZip({{"Res/a.txt", "new a"}}));
    CPackDirectory& dir = CPackDirectory::Instance();
    ASSERT_TRUE(dir.AddPack((folder + "/old.zip").c_str(), true, 0, "/", false, kFileVerbatim));
    ASSERT_TRUE(dir.AddPack((folder + "/new.zip").c_str(), true, 0, "/", false, kFileVerbatim));
    EXPECT_FALSE(dir.AddPack((folder + "/missing.zip").c_str(), true, 0, "/", false, kFileVerbatim));
    EXPECT_EQ(dir.GetRootCount(), 2u);
    // PacksEnabled returns a reference; setting it makes ReadThrough go through the mounted packs.
    PacksEnabled() = true;
    EXPECT_EQ(ReadThrough("res/A.txt"), "new a");
    EXPECT_EQ(ReadThrough("Res/b.txt"), "old b");
    EXPECT_FALSE(dir.Contains("Res/b.txt"));  // asked of the newest covering pack alone
    EXPECT_TRUE(dir.Contains("Res/a.txt"));
}

TEST_F(PackDirectoryTest, TwoLevelMountCoversItsFolderAndBelowOnly) {
    WriteBytes(folder + "/Fonts.zip", BuildZip({{"big.fnt", "B"}, {"Sub/small.fnt", "S"}}));
    CPackDirectory& dir = CPackDirectory::Instance();
    ASSERT_TRUE(dir.AddPack((folder + "/Fonts.zip").c_str(), true, 0, "Res/Fonts/", false, kFileVerbatim));
    EXPECT_TRUE(dir.Contains("RES/fonts/BIG.fnt"));
    EXPECT_TRUE(dir.Contains("Res/Fonts/Sub/small.fnt"));
    EXPECT_FALSE(dir.Contains("Res/big.fnt"));
    bool writable = true;
    // IsWritable returns false for a path that no pack covers. For a covered path it returns true
    // and reports in writable whether the pack may be written.
    EXPECT_FALSE(dir.IsWritable("Other/x", writable));
    EXPECT_TRUE(dir.IsWritable("Res/Fonts/big.fnt", writable));
    EXPECT_FALSE(writable);  // pack mode 0
    // Listing files and folders below the mount.
    PacksEnabled() = true;
    // Files with extension fnt under "Res/" include the entry in Sub too. They come back with the
    // mount prefix in front of the entry name, big.fnt first.
    CFileSpec files;
    files.SetNameAndExtension("Res/", "fnt");
    files.SetFlags(0);
    CFileList list;
    list.Scan(files, 0);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.GetNameText(0), "Res/Fonts/big.fnt");
    CFileSpec folders;
    // Listing folders under "Res/" gives the mount folder itself and the Sub folder taken from the
    // entry names.
    folders.Set("Res/", false);
    folders.SetFlags(0);
    list.Scan(folders, 0);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.GetNameText(0), "Res/Fonts");
    EXPECT_STREQ(list.GetNameText(1), "Res/Fonts/Sub");
}

// Reporter keeps each status text in order and ignores the two numbers.
std::vector<std::string> g_reports;
void Reporter(const char* text, int, int) { g_reports.emplace_back(text); }

// The packs are spread out: data.ZIP sits beside the data folder, two bundles sit in the working
// directory, a zip sits inside data, a disk file sits under Resources, and further zips sit in a
// dash folder and in a cache folder.
TEST_F(PackDirectoryTest, LoadPacksInFolderMountsInItsOrder) {
    const std::string data = folder + "/data";
    WriteBytes(data + ".ZIP", BuildZip({{"Resources/a.txt", "from data pack"}, {"Resources/c.txt", "data c"}}));
    WriteBytes("zz_mount_1.red", BuildZip({{"Resources/c.txt", "bundle 1"}, {"Resources/d.txt", "bundle 1 d"}}));
    WriteBytes("ZZ_mount_2.RED", BuildZip({{"Resources/c.txt", "bundle 2"}}));
    WriteBytes(data + "/Resources.zip", BuildZip({{"a.txt", "from zip"}, {"e.txt", "zip e"}}));
    WriteBytes(data + "/Resources/e.txt", "disk e");
    WriteBytes(data + "/-x/Other.zip", BuildZip({{"o.txt", "other"}}));
    WriteBytes(data + "/cache/Skip.zip", BuildZip({{"s.txt", "skipped"}}));
    // The module path points where nothing was written.
    SetPackModulePath((folder + "/not-a-pack").c_str());
    g_reports.clear();
    SetPackStatusReporter(Reporter);

    ASSERT_TRUE(LoadPacksInFolder(data.c_str(), 0, false));
    // The bundles have relative names in the working directory, so they are removed right after
    // mounting. The reads below still expect their contents.
    std::remove("zz_mount_1.red");
    std::remove("ZZ_mount_2.RED");
    EXPECT_TRUE(PacksEnabled());
    EXPECT_EQ(DataRoot().Compare(data.c_str()), 0);
    // The reporter must receive exactly these three texts, in this order.
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Enumerating Zip Files", "Opening Zip Files and Retreiving File Lists",
                                                   "Done Opening Zip Files and Retreiving File Lists"}));
    EXPECT_EQ(ReadThrough("Resources/a.txt"), "from zip");       // the zip group is the newest
    EXPECT_EQ(ReadThrough("Resources/c.txt"), "bundle 2");       // the later bundle name wins
    EXPECT_EQ(ReadThrough("Resources/d.txt"), "bundle 1 d");
    EXPECT_EQ(ReadThrough("Resources/e.txt"), "disk e");         // disk before an unlisted entry
    EXPECT_EQ(ReadThrough("-x/Other/o.txt"), "other");           // dash folders are scanned for zips
    EXPECT_EQ(ReadThrough("cache/Skip/s.txt"), "<none>");        // cache folders are not

    // A second mount changes nothing and does not end the process.
    EXPECT_FALSE(LoadPacksInFolder(data.c_str(), 0, false));
    EXPECT_EQ(ReadThrough("Resources/a.txt"), "from zip");
}

TEST_F(PackDirectoryTest, NoPacksAnywhereLeavesTheDisk) {
    const std::string data = folder + "/plain";
    WriteBytes(data + "/f.txt", "disk only");
    SetPackModulePath((folder + "/none").c_str());
    g_reports.clear();
    SetPackStatusReporter(Reporter);
    // With no pack found, packs stay disabled and the last report says so, while plain disk reads
    // still work.
    ASSERT_TRUE(LoadPacksInFolder(data.c_str(), 2, false));
    EXPECT_FALSE(PacksEnabled());
    EXPECT_EQ(g_reports.back(), "No zip files found");
    EXPECT_EQ(ReadThrough("f.txt"), "disk only");
}

}  // namespace
