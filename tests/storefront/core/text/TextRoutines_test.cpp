// The 8-bit and UTF-16 character-array routines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "storefront/core/text/TextRoutines.h"
#include "storefront/core/text/WideText.h"

namespace {

// Reduces a comparison result to its sign, since only the sign is promised.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Both routines change the buffer in place and ignore case. They return false and leave the buffer
// unchanged when the part is absent or longer than the text, and the suffix routine does the same
// for an empty suffix.
TEST(TextRoutines, PrefixAndSuffix) {
    struct Case {
        const char* name;
        const char* text;
        const char* part;
        bool prefix;
        bool result;
        const char* after;
    };
    const Case cases[] = {
        {"prefix stripped", "DATAfile", "data", true, true, "file"},
        {"prefix absent", "file", "data", true, false, "file"},
        {"prefix longer", "da", "data", true, false, "da"},
        {"suffix stripped", "pic.TGA", ".tga", false, true, "pic"},
        {"empty suffix", "pic", "", false, false, "pic"},
        {"suffix longer", "a", "abc", false, false, "a"},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.text);
        const bool r = c.prefix ? StripPrefixNoCase(buf, c.part) : StripSuffixNoCase(buf, c.part);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_STREQ(buf, c.after) << c.name;
    }
}

TEST(TextRoutines, WhitespaceAndFilters) {
    // SkipWhitespace returns a pointer past leading whitespace, and RemoveWhitespace deletes all
    // whitespace in place.
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank(" x "));
    EXPECT_STREQ(SkipWhitespace("\t x y"), "x y");
    char buf[32] = " a b\tc\r\n";
    RemoveWhitespace(buf);
    EXPECT_STREQ(buf, "abc");
    char keep[32] = "a1-b2";
    KeepCharsInSet(keep, "ab");
    EXPECT_STREQ(keep, "ab");
    char rep[32] = "a\\b\\c";
    ReplaceCharInText(rep, '\\', '/');
    EXPECT_STREQ(rep, "a/b/c");
    // The copy is freed with std::free.
    char* dup = DuplicateText("copy");
    EXPECT_STREQ(dup, "copy");
    std::free(dup);
    EXPECT_EQ(DuplicateText(nullptr), nullptr);
}

TEST(TextRoutines, FindNoCaseAndHex) {
    const char* text = "Hello World";
    // The result is a pointer into the text. An empty needle matches at the start, and searching
    // empty text gives null.
    EXPECT_EQ(FindNoCase(text, "WORLD"), text + 6);
    EXPECT_EQ(FindNoCase(text, ""), text);
    EXPECT_EQ(FindNoCase("", "a"), nullptr);
    EXPECT_EQ(FindNoCase(text, "xyz"), nullptr);

    const uint8_t bytes[] = {0x00, 0xAB, 0x7F, 0x10};
    char hex[16];
    // Each byte becomes two upper-case hex digits, followed by a terminator.
    BytesToHex(hex, bytes, 4);
    EXPECT_STREQ(hex, "00AB7F10");
    uint8_t back[4] = {};
    EXPECT_EQ(HexToBytes(back, "00ab7F10", 4), 4u);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    uint8_t two[2] = {};
    EXPECT_EQ(HexToBytes(two, "0102030", 2), 2u);  // limited by n
    EXPECT_EQ(two[1], 0x02);
    EXPECT_EQ(HexToBytes(two, "ABC", 2), 1u);      // half the length, rounded down
}

// WideCopyN writes zeros after the source up to the count of 5, so padded[5] keeps '#'.
// WideToNarrowN keeps each unit's low byte.
TEST(WideText, CopyAndLength) {
    char16_t out[8];
    WideCopy(out, u"abc");
    EXPECT_EQ(WideLength(out), 3u);
    char16_t padded[6];
    for (char16_t& c : padded) c = u'#';
    WideCopyN(padded, u"ab", 5);
    EXPECT_EQ(padded[1], u'b');
    EXPECT_EQ(padded[2], 0);
    EXPECT_EQ(padded[4], 0);
    EXPECT_EQ(padded[5], u'#');
    char narrow[4] = {'x', 'x', 'x', 'x'};
    WideToNarrowN(narrow, u"\u20ACab", 2);
    EXPECT_EQ(static_cast<uint8_t>(narrow[0]), 0xAC);
    EXPECT_EQ(narrow[1], 'a');
    EXPECT_EQ(narrow[2], 'x');  // no terminator added
}

TEST(WideText, CompareAndFind) {
    struct Case {
        const char* name;
        int result;
        int sign;
    };
    const Case cases[] = {
        {"equal", WideCompare(u"abc", u"abc"), 0},
        {"less", WideCompare(u"abc", u"abd"), -1},
        {"narrow high byte", WideCompareNarrow(u"\u00E9", "\xE9"), 0},
        {"narrow shorter", WideCompareNarrow(u"ab", "abc"), -1},
        {"no case", WideCompareNoCase(u"ABC", u"abc"), 0},
        {"upper fold underscore", WideCompareNoCase(u"a_", u"ab"), 1},
        {"no case narrow", WideCompareNoCaseNarrow(u"Hello", "HELLO"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Sign(c.result), c.sign) << c.name;

    // WideFind is case-sensitive. The Narrow variants search wide text for an 8-bit needle.
    const char16_t* text = u"Find the Needle";
    EXPECT_EQ(WideFind(text, u"Needle"), text + 9);
    EXPECT_EQ(WideFind(text, u""), text);
    EXPECT_EQ(WideFind(text, u"needle"), nullptr);
    EXPECT_EQ(WideFindNarrow(text, "the"), text + 5);
    EXPECT_EQ(WideFindNoCase(text, u"NEEDLE"), text + 9);
    EXPECT_EQ(WideFindNoCaseNarrow(text, "find"), text);
}

TEST(WideText, Numbers) {
    // Leading spaces and a sign are accepted and reading stops at the first non-digit. Text with
    // no leading digits gives 0.
    EXPECT_EQ(WideToInt(u"  -123abc"), -123);
    EXPECT_EQ(WideToInt(u"+7"), 7);
    EXPECT_EQ(WideToInt(u"x"), 0);
    EXPECT_DOUBLE_EQ(WideToFloat(u" 1.5e1"), 15.0);
    EXPECT_DOUBLE_EQ(WideToFloat(u""), 0.0);
}

}  // namespace
