// The one reader of a pack's version record that the binding and the library share: the number of
// a whole record, nothing from a record out of form, and no number taken from another property.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/files/VersionRecord.h"

namespace {

TEST(VersionRecord, TheNumberOfAWholeRecordAndNoneOfARecordOutOfForm) {
    struct Case {
        const char* name;
        std::string text;
        bool read;
        int32_t number;
    };
    const Case cases[] = {
        {"canonical", "CAssetVersionInfo\n{\n\tVersion Number=3\n\tInfo String=first\n}\n", true, 3},
        {"CR LF and leading blanks", "CAssetVersionInfo\r\n{\r\n  Version Number= 12 \r\n}\r\n", true, 12},
        {"a byte-order mark", "\xEF\xBB\xBF" "CAssetVersionInfo\n{\nVersion Number=4\n}\n", true, 4},
        {"negative", "CAssetVersionInfo\n{\nVersion Number=-2\n}\n", true, -2},
        {"no number: the default", "CAssetVersionInfo\n{\nInfo String=x\n}\n", true, 0},
        {"the name in another case", "CAssetVersionInfo\n{\nversion number=6\n}\n", true, 6},
        {"lines ending in a lone carriage return", "CAssetVersionInfo\r{\rVersion Number=8\r}\r", true, 8},
        // Another property's text naming a number is no number of the record's.
        {"the number in the info text", "CAssetVersionInfo\n{\nInfo String=Version Number=99\nVersion Number=2\n}\n",
         true, 2},
        {"a look-alike property", "CAssetVersionInfo\n{\nOld Version Number=99\nVersion Number=5\n}\n", true, 5},
        // The name is written up to the "=": a blank before it makes another name, passed over.
        {"a blank before the equals sign", "CAssetVersionInfo\n{\nVersion Number =12\n}\n", true, 0},
        {"the last of two numbers", "CAssetVersionInfo\n{\nVersion Number=3\nVersion Number=4\n}\n", true, 4},
        {"a class-scoped name", "CAssetVersionInfo\n{\nCAssetVersionInfo::Version Number=11\n}\n", true, 11},
        // What another tool writes and the object reader reads.
        {"a line of dashes", "CAssetVersionInfo\n{\n----------------\nVersion Number=9\n}\n", true, 9},
        {"a line without an equals sign", "CAssetVersionInfo\n{\nwritten by another tool\nVersion Number=9\n}\n",
         true, 9},
        {"text after the closing brace", "CAssetVersionInfo\n{\nVersion Number=9\n}\nsomething else\n{\n", true, 9},
        {"a number with words after it", "CAssetVersionInfo\n{\nVersion Number=7 (beta)\n}\n", true, 7},
        {"no digits", "CAssetVersionInfo\n{\nVersion Number=0x10\n}\n", true, 0},
        {"past 32 bits: held", "CAssetVersionInfo\n{\nVersion Number=4294967297\n}\n", true, INT32_MAX},
        {"an object ID line first", "CAssetVersionInfo\n{\nObject ID=0x00000001\nVersion Number=5\n}\n", true, 5},
        // A nested block after a line of another name is passed over whole.
        {"a nested block passed over",
         "CAssetVersionInfo\n{\nExtra=1\nCOther\n{\nVersion Number=99\n{\n}\n}\nVersion Number=3\n}\n", true, 3},
        {"a comment keeps what follows",
         "CAssetVersionInfo\n{\nComment=made by hand\nVersion Number=3\n}\n", true, 3},
        {"an unexpected brace", "CAssetVersionInfo\r\n{\r\n\t{\r\n\tVersion Number=9\r\n}\r\n", false, 0},
        {"a brace after the number", "CAssetVersionInfo\r\n{\r\n\tVersion Number=9\r\n{\r\n}\r\n", false, 0},
        {"text after the brace on its line", "CAssetVersionInfo\n{\nVersion Number=9\n} more\n", false, 0},
        {"no closing brace", "CAssetVersionInfo\n{\nVersion Number=9\n", false, 0},
        {"no opening brace", "CAssetVersionInfo\nVersion Number=9\n}\n", false, 0},
        // The object reader opens a block with no class line, or after one naming a class the
        // record's derives from, as the record's class.
        {"no class line", "{\nVersion Number=21\n}\n", true, 21},
        {"the parent class", "CObject\n{\nVersion Number=22\n}\n", true, 22},
        {"the parent class without its C, in another case", "object\n{\nVersion Number=23\n}\n", true, 23},
        {"another class", "CKelvaneManagerData\n{\nVersion Number=9\n}\n", false, 0},
        {"two class lines", "CAssetVersionInfo\nCObject\n{\nVersion Number=9\n}\n", false, 0},
        {"text after the class name", "CAssetVersionInfo x\n{\nVersion Number=9\n}\n", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        int32_t number = -7;
        EXPECT_EQ(platform::parseVersionRecord(c.text, number), c.read) << c.name;
        if (c.read) EXPECT_EQ(number, c.number) << c.name;
    }
}

std::string readFixture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records as the files hold them: each good one answers its number, each in malformed/ none.
TEST(VersionRecord, FixtureFilesReadAsTheObjectReaderReadsThem) {
    const std::filesystem::path folder = PELMO_TEST_INPUTS "/version";
    const std::map<std::string, int32_t> good = {
        {"canonical.txt", 3},          {"no_class_line.txt", 14}, {"parent_class_line.txt", 15},
        {"class_without_its_c.txt", 16}, {"indented_block_without_class.txt", 17},
    };
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        const auto expected = good.find(name);
        ASSERT_NE(expected, good.end()) << name << " has no number in the table";
        int32_t number = -7;
        EXPECT_TRUE(platform::parseVersionRecord(readFixture(entry.path()), number)) << name;
        EXPECT_EQ(number, expected->second) << name;
        ++seen;
    }
    EXPECT_EQ(seen, good.size());
    size_t malformed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "malformed")) {
        int32_t number = -7;
        EXPECT_FALSE(platform::parseVersionRecord(readFixture(entry.path()), number)) << entry.path().filename();
        ++malformed;
    }
    EXPECT_GE(malformed, 6u);
}

}  // namespace
