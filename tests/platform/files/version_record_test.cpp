// The one reader of a pack's version record that the binding and the library share: the number of
// a whole record, nothing from a record out of form, and no number taken from another property.
#include <gtest/gtest.h>

#include <cstdint>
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
        {"CR LF and blanks", "CAssetVersionInfo\r\n{\r\n  Version Number = 12 \r\n}\r\n", true, 12},
        {"a byte-order mark", "\xEF\xBB\xBF" "CAssetVersionInfo\n{\nVersion Number=4\n}\n", true, 4},
        {"negative", "CAssetVersionInfo\n{\nVersion Number=-2\n}\n", true, -2},
        {"no number: the default", "CAssetVersionInfo\n{\nInfo String=x\n}\n", true, 0},
        // Another property's text naming a number is no number of the record's.
        {"the number in the info text", "CAssetVersionInfo\n{\nInfo String=Version Number=99\nVersion Number=2\n}\n",
         true, 2},
        {"a look-alike property", "CAssetVersionInfo\n{\nOld Version Number=99\nVersion Number=5\n}\n", true, 5},
        {"an unexpected brace", "CAssetVersionInfo\r\n{\r\n\t{\r\n\tVersion Number=9\r\n}\r\n", false, 0},
        {"a brace after the number", "CAssetVersionInfo\r\n{\r\n\tVersion Number=9\r\n{\r\n}\r\n", false, 0},
        {"no closing brace", "CAssetVersionInfo\n{\nVersion Number=9\n", false, 0},
        {"another class", "CKelvaneManagerData\n{\nVersion Number=9\n}\n", false, 0},
        {"a line that is no property", "CAssetVersionInfo\n{\nVersion Number 9\n}\n", false, 0},
        {"no decimal", "CAssetVersionInfo\n{\nVersion Number=0x10\n}\n", false, 0},
        {"past 32 bits", "CAssetVersionInfo\n{\nVersion Number=4294967297\n}\n", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        int32_t number = -7;
        EXPECT_EQ(platform::parseVersionRecord(c.text, number), c.read) << c.name;
        if (c.read) EXPECT_EQ(number, c.number) << c.name;
    }
}

}  // namespace
