// FixedString conversions and edits, concatenation, randomFloat and PairArray growth.
#include "engine/base/FixedString.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Random.h"

namespace {

// Copies into a u16string so EXPECT_EQ compares the contents, not the pointers.
std::u16string wide(const FixedString& s) { return std::u16string(s.wide()); }

TEST(FixedString, LongTextsAreCutTo511) {
    const std::string narrow(600, 'x');
    FixedString a(narrow.c_str());
    EXPECT_EQ(a.length(), 511);
    const std::u16string w(600, u'y');
    FixedString b(w.c_str());
    EXPECT_EQ(b.length(), 511);
    // A cut never leaves half a surrogate pair behind.
    std::u16string pairs(510, u'p');
    // 510 units and two surrogate pairs make 514. A cut at 511 would split the first pair, so both
    // pairs go and 510 remain.
    pairs += u"\U0001F600\U0001F600";
    FixedString c(pairs.c_str());
    EXPECT_EQ(c.length(), 510);
    b.setNarrow("short");
    EXPECT_EQ(wide(b), u"short");
}

TEST(FixedString, NarrowTextIsLatin1BothWays) {
    FixedString s("caf\xE9");
    EXPECT_EQ(wide(s), u"caf\u00E9");
    // U+00E9 fits in Latin-1 and comes back as 0xE9, but U+20AC lies beyond it and becomes '?'.
    s.setWide(u"\u00E9\u20AC");
    EXPECT_STREQ(s.toNarrow(), "\xE9?");
}

TEST(FixedString, FormatWidensTheScratch) {
    FixedString s;
    s.format("%s%d%%", "Loading ", 42);
    EXPECT_EQ(wide(s), u"Loading 42%");
    // Output beyond the scratch is cut rather than overrunning it.
    const std::string big(700, 'z');
    // 700 bytes of output against a 511-unit limit.
    s.format("%s", big.c_str());
    EXPECT_EQ(s.length(), 511);
}

TEST(FixedString, EditsAsATable) {
    struct Case {
        const char* text;
        const char* op;
        int arg;
        const char16_t* after;
        int answer;  // removeChar's answer, else ignored
    } cases[] = {
        {"a_b_c", "remove", '_', u"abc", 5},
        {"", "remove", '_', u"", 0},
        {"ab", "chop", 3, u"", 0},
        {"ab", "chop", 0, u"ab", 0},
        {"abcdef", "chop", 2, u"abcd", 0},
    };
    // chop drops units from the end: 2 from "abcdef" leaves "abcd", and 3 from "ab" empties it
    // rather than going past the start.
    for (const Case& c : cases) {
        FixedString s(c.text);
        if (std::string(c.op) == "remove")
            EXPECT_EQ(s.removeChar(static_cast<char>(c.arg)), c.answer) << c.text;
        else
            s.chop(c.arg);
        EXPECT_EQ(wide(s), c.after) << c.text << " " << c.op << " " << c.arg;
    }
}

TEST(FixedString, EqualsNarrowIsCaseSensitive) {
    FixedString s("abc");
    EXPECT_TRUE(s.equalsNarrow("abc"));
    EXPECT_FALSE(s.equalsNarrow("Abc"));
    EXPECT_FALSE(s.equalsNarrow("abcd"));
}

TEST(FixedString, ConcatenationIsCutAndMayAliasItsInput) {
    char16_t out[FixedString::kUnits];
    concatStrings(out, u"ab", u"cd");
    EXPECT_EQ(std::u16string(out), u"abcd");
    // out may be one of the inputs: the result is built apart first.
    concatStrings(out, out, u"e");
    EXPECT_EQ(std::u16string(out), u"abcde");
    const std::u16string half(300, u'h');
    concatStrings(out, half.c_str(), half.c_str());
    // 300 + 300 = 600 units, cut to 511.
    EXPECT_EQ(std::u16string(out).size(), 511u);
}

TEST(RandomFloat, StaysOnTheThousandthGrid) {
    // Equal bounds give the bound itself.
    EXPECT_EQ(randomFloat(2.0f, 2.0f), 2.0f);
    platform::seedRandom(3);
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        const float v = randomFloat(0.8f, 1.2f);
        // Rounds to the nearest thousandth. The range 0.8 to 1.2 allows 800 to 1199, that is 400
        // values, and more than 350 distinct values in 4000 draws shows the grid is covered rather
        // than a few points.
        const int milli = static_cast<int>(v * 1000.0f + 0.5f);
        ASSERT_GE(milli, 800);
        ASSERT_LE(milli, 1199);
        seen.insert(milli);
    }
    EXPECT_GT(seen.size(), 350u);
}

TEST(PairArray, ReserveGrowsOnlyAndKeepsEntries) {
    PairArray pa;
    pa.reserve(4);
    ASSERT_EQ(pa.capacity, 4);
    pa.items[0] = {1, 2};
    pa.items[1] = {3, 4};
    pa.count = 2;
    // A smaller request leaves the capacity at 4.
    pa.reserve(2);
    EXPECT_EQ(pa.capacity, 4);
    // Growing to 10 keeps the count and the entries already stored.
    pa.reserve(10);
    EXPECT_EQ(pa.capacity, 10);
    EXPECT_EQ(pa.count, 2);
    EXPECT_EQ(pa.items[1].a, 3);
    EXPECT_EQ(pa.items[1].b, 4);
}

}  // namespace
