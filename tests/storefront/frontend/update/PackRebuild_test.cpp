// Rebuilding a pack from the installed one and its patch: the patch's copies win, the library is
// staged beside the pack and never counted in it, and a damaged patch fails the rebuild.
#include <gtest/gtest.h>

#include <filesystem>

#include "UpdateRig.h"
#include "storefront/core/pack/ZipFormat.h"
#include "storefront/frontend/update/PackRebuild.h"
#include "tools/updatebundle/BundleWriter.h"

namespace {

using updatebundle::Entry;
using updatebundle::Pack;
using PackRebuild = UpdateTest;

// Gives the entry names in the order ReadPackEntries returns them; an unreadable pack yields the
// single name "<unreadable>", so a failed read never compares equal to an expected list.
std::vector<std::string> NamesIn(const std::string& pack) {
    std::vector<RebuiltEntry> entries;
    std::vector<std::string> names;
    if (!ReadPackEntries(pack, entries)) return {"<unreadable>"};
    for (const RebuiltEntry& e : entries) names.push_back(e.name);
    return names;
}

// A zip's end record is 22 bytes when it has no comment, and its 16-bit total entry count sits at
// offset 10; a file under 22 bytes counts 0.
uint32_t EndRecordCount(const std::string& pack) {
    const std::vector<uint8_t> bytes = UpdateTest::ReadBytes(pack);
    return bytes.size() >= 22 ? packfmt::Get16(&bytes[bytes.size() - 22 + 10]) : 0;
}

TEST_F(PackRebuild, TheLibraryIsStagedOnlyWithTheLibraryAndNeverPacked) {
    WriteBytes("Kelvane.dat", Pack({Entry("b.txt", std::string("old b")), Entry("a.txt", std::string("old a"))}));
    const auto patch = Pack({Entry("A.TXT", std::string("new a")), Entry("Ombrisk.dll", std::string("\x7f" "ELF")),
                             Entry("c.txt", std::string("c"))});
    // Both ways the patch is rebuilt the same; only whether Update/Ombrisk.dll is written depends
    // on withLibrary.
    for (const bool withLibrary : {true, false}) {
        std::filesystem::remove_all("Update");
        WriteBytes("Update/Kelvane.red", patch);
        ASSERT_TRUE(UnpackRedFile("Kelvane", withLibrary)) << withLibrary;
        EXPECT_EQ(std::filesystem::exists("Update/Ombrisk.dll"), withLibrary);
        // The patch's A.TXT replaces the old a.txt, b.txt stays, c.txt is added and Ombrisk.dll is
        // left out: three names.
        EXPECT_EQ(NamesIn("Update/Kelvane.dat"), (std::vector<std::string>{"A.TXT", "b.txt", "c.txt"})) << withLibrary;
        // The end record also counts 3, so the library is missing from the directory as well as
        // the entries.
        EXPECT_EQ(EndRecordCount("Update/Kelvane.dat"), 3u) << withLibrary;
        std::vector<RebuiltEntry> entries;
        ASSERT_TRUE(ReadPackEntries("Update/Kelvane.dat", entries));
        EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()), "new a");
    }
}

TEST_F(PackRebuild, MissingPatchesRebuildNothingAndDamagedOnesFail) {
    WriteBytes("Channel.dat", Pack({Entry("x.txt", std::string("x"))}));
    const std::vector<uint8_t> good = Pack({Entry("x.txt", std::string("patched x"))});
    std::vector<uint8_t> badCrc = good;
    // Offset 35 is the 30-byte local header plus the 5 bytes of "x.txt", which is the first data
    // byte; flipping one bit there leaves the data mismatching its CRC.
    badCrc[30 + 5] ^= 0x20;  // a byte of the first entry's data
    // Twenty bytes is shorter than one 30-byte local header.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 20);
    const struct {
        const char* name;
        bool present;
        std::vector<uint8_t> patch;
        bool answer;
        bool rebuilt;
    } cases[] = {
        {"no patch", false, {}, true, false},
        {"good patch", true, good, true, true},
        {"data not matching its CRC", true, badCrc, false, false},
        {"cut short", true, cut, false, false},
        {"not a pack", true, {'h', 'e', 'l', 'l', 'o'}, false, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::create_directories("Update");
        if (c.present) WriteBytes("Update/Channel.red", c.patch);
        // With no patch the answer is still true, but no Channel.dat is rebuilt.
        EXPECT_EQ(UnpackRedFile("Channel", false), c.answer) << c.name;
        EXPECT_EQ(std::filesystem::exists("Update/Channel.dat"), c.rebuilt) << c.name;
    }
}

TEST_F(PackRebuild, AnOnlyLibraryPatchWithoutAPackFails) {
    // With no Kelvane.dat installed and only the library in the patch, the rebuilt pack would hold
    // no entries.
    WriteBytes("Update/Kelvane.red", Pack({Entry("Ombrisk.dll", std::string("lib"))}));
    EXPECT_FALSE(UnpackRedFile("Kelvane", true)) << "nothing would be packed";
}

}  // namespace
