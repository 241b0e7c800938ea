// Search, comparison under both case foldings, replacement, trimming, substrings, formatting,
// numbers and path joining of CRefString.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "tests/storefront/core/text/RefString_helpers.h"
#include "storefront/core/text/CRefString.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, because Compare and its variants promise only the
// sign of their result.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// A backward search includes the start index, so in "aba" a search from 2 finds 2 and a search
// from 1 finds 0. A start past the end gives -1 rather than being clamped. The byte 0xE9 matches
// the character 0xE9, so bytes are read unsigned.
TEST(CRefStringSearch, FindCharacter) {
    struct Case {
        const char* name;
        const char* text;
        char16_t ch;
        uint32_t start;
        bool forward;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty string", "", 'a', 0, true, -1},
        {"start past end backward", "abc", 'a', 5, false, -1},
        {"backward from 2", "aba", 'a', 2, false, 2},
        {"backward from 1", "aba", 'a', 1, false, 0},
        {"forward from 1", "aba", 'a', 1, true, 2},
        {"high byte", "x\xE9", 0xE9, 0, true, 1},
        {"missing", "abc", 'z', 0, true, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CRefString(c.text).Find(c.ch, c.start, c.forward), c.expected) << c.name;
}

// An empty needle matches at the start while the start lies inside the text, but gives -1 at start
// 3, the length. A wide needle is not matched by its low byte alone: "ab\xAC" gives -1. An 8-bit
// needle is found by character in wide text.
TEST(CRefStringSearch, FindText) {
    struct Case {
        const char* name;
        CRefString hay;
        CRefString needle;
        uint32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty needle at 1", "abc", "", 1, 1},
        {"empty needle at end", "abc", "", 3, -1},
        {"found", "abcabc", "ca", 0, 2},
        {"found after start", "abcabc", "ab", 1, 3},
        {"wide needle in 8-bit text", "ab\xAC", Wide(u"\u20AC"), 0, -1},
        {"8-bit needle in wide text", Wide(u"x\u20ACab"), "ab", 0, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hay.Find(c.needle, c.start), c.expected) << c.name;
    // A null needle behaves like an empty one.
    EXPECT_EQ(CRefString("abc").Find(static_cast<const char*>(nullptr), 1), 1);
    EXPECT_EQ(CRefString("Hello World").FindNoCase(CRefString("WORLD"), 0), 6);
    // The results fit counting the line ends from the start index, plus one: from index 2 of
    // "a\nb\nc" one line end remains, giving 2.
    EXPECT_EQ(CRefString("a\nb\nc").CountLines(0), 3u);
    EXPECT_EQ(CRefString("a\nb\nc").CountLines(2), 2u);
    EXPECT_EQ(CRefString("abc").CountLines(0), 1u);
}

// Characters compare by value across widths, so 8-bit "b" is greater than wide "a". Bytes compare
// unsigned, so 0xE9 sorts after 'a'. Empty text sorts before any other text.
TEST(CRefStringCompare, SignsAcrossWidthsAndFoldings) {
    struct Case {
        const char* name;
        CRefString a;
        CRefString b;
        bool noCase;
        int sign;
    };
    const Case cases[] = {
        {"8-bit b vs wide a", "b", Wide(u"a"), false, 1},
        {"wide a vs 8-bit b", Wide(u"a"), "b", false, -1},
        {"no case equal", "ABC", "abc", true, 0},
        {"empty before text", "", "a", true, -1},
        {"text after empty", "a", "", true, 1},
        {"both empty", "", "", false, 0},
        {"high byte unsigned", "\xE9", "a", false, 1},
        // Two 8-bit texts fold onto lower case: '_' (0x5F) sorts before 'b'.
        {"8-bit fold a_ vs ab", "a_", "ab", true, -1},
        // A wide text folds onto upper case: '_' sorts after 'B' (0x42).
        {"wide fold a_ vs ab", Wide(u"a_"), "ab", true, 1},
    };
    for (const Case& c : cases) {
        const int r = c.noCase ? c.a.CompareNoCase(c.b) : c.a.Compare(c.b);
        EXPECT_EQ(Sign(r), c.sign) << c.name;
    }
    // The const char* overload folds by the width of the left-hand text, just as the CRefString
    // overload does.
    EXPECT_EQ(Sign(CRefString("a_").CompareNoCase("ab")), -1);
    EXPECT_EQ(Sign(Wide(u"a_").CompareNoCase("ab")), 1);
    // CompareN always folds onto upper case.
    EXPECT_EQ(Sign(CRefString("a_").CompareN(CRefString("ab"), 2)), 1);
    // Only the first n characters count, so "abX" and "ABy" are equal for n = 2. With n = 0
    // nothing is compared and the result is 0.
    EXPECT_EQ(CRefString("abX").CompareN(CRefString("ABy"), 2), 0);
    EXPECT_EQ(CRefString("abc").CompareN(CRefString("xyz"), 0), 0);
    // A null pointer compares as empty text.
    EXPECT_EQ(Sign(CRefString("b").Compare(static_cast<const char*>(nullptr))), 1);
}

TEST(CRefStringEdit, ReplaceDeleteInsert) {
    CRefString s("aXa");
    // ReplaceAll returns the number of replacements and does not rescan inserted text. Each "a" in
    // "aXa" becomes "aa" once, giving 2 and "aaXaa". An empty old text gives 0.
    EXPECT_EQ(s.ReplaceAll("a", CRefString("aa")), 2);
    EXPECT_STREQ(s.c_str(), "aaXaa");
    EXPECT_EQ(s.ReplaceAll("", CRefString("z")), 0);

    CRefString f("one two two");
    // ReplaceFirst searches from the start index and changes only the first match, here the "two"
    // at index 4. When nothing matches it returns false and leaves the text as it was.
    EXPECT_TRUE(f.ReplaceFirst("two", "2", 0));
    EXPECT_STREQ(f.c_str(), "one 2 two");
    EXPECT_FALSE(f.ReplaceFirst("zzz", "2", 0));
    EXPECT_TRUE(f.ReplaceFirst("", "<", 1));  // empty old text inserts at the start index
    EXPECT_STREQ(f.c_str(), "o<ne 2 two");

    CRefString shared("abcdef");
    CRefString other(shared);
    // Deleting from a shared block leaves the copy untouched. A count past the end stops at the
    // end, and a zero count changes nothing.
    shared.Delete(1, 2);
    EXPECT_STREQ(shared.c_str(), "adef");
    EXPECT_STREQ(other.c_str(), "abcdef");
    shared.Delete(2, 100);
    EXPECT_STREQ(shared.c_str(), "ad");
    shared.Delete(0, 0);
    EXPECT_STREQ(shared.c_str(), "ad");
    shared.Insert("XY", 1);
    EXPECT_STREQ(shared.c_str(), "aXYd");
    // An insert index equal to the length appends.
    shared.Insert("!", 4);
    EXPECT_STREQ(shared.c_str(), "aXYd!");
    shared.ReplaceChar('X', '-');
    EXPECT_STREQ(shared.c_str(), "a-Yd!");
}

// A single leading character survives trailing blanks, tabs and line ends in both widths. A lone
// blank trims to empty, and a leading blank is kept.
TEST(CRefStringEdit, TrimRightDownToOneCharacter) {
    const struct {
        const char* name;
        CRefString text;
        CRefString expected;
    } cases[] = {
        {"one character, blanks after", "a   ", "a"},
        {"one character, tab and line end after", "a\t\r\n", "a"},
        {"one character alone", "a", "a"},
        {"one blank", " ", ""},
        {"blank then character", " a", " a"},
        {"wide, one character, blanks after", Wide(u"\u20AC  "), Wide(u"\u20AC")},
        {"wide, one blank", Wide(u" "), ""},
    };
    for (const auto& c : cases) {
        CRefString t(c.text);
        t.TrimRight();
        EXPECT_EQ(t.Length(), c.expected.Length()) << c.name;
        EXPECT_EQ(t.Compare(c.expected), 0) << c.name;
    }
}

TEST(CRefStringEdit, TrimAndFilter) {
    // TrimRight drops trailing blanks and line ends, and TrimLeft drops only leading ones.
    CRefString r(" a \r\n");
    r.TrimRight();
    EXPECT_STREQ(r.c_str(), " a");
    CRefString l(" a \r\n");
    l.TrimLeft();
    EXPECT_STREQ(l.c_str(), "a \r\n");
    CRefString blank(" \t ");
    blank.TrimRight();
    EXPECT_TRUE(blank.IsEmpty());

    CRefString k("a1b2c3");
    k.KeepChars("0123456789");
    EXPECT_STREQ(k.c_str(), "123");

    CRefString p("DataFile.txt");
    // The prefix and suffix match without regard to case. RemoveSuffixNoCase returns false and
    // keeps the text for an empty suffix or for one longer than the text.
    p.RemovePrefixNoCase(CRefString("data"));
    EXPECT_STREQ(p.c_str(), "File.txt");
    EXPECT_TRUE(p.RemoveSuffixNoCase(".TXT"));
    EXPECT_STREQ(p.c_str(), "File");
    EXPECT_FALSE(p.RemoveSuffixNoCase(""));
    EXPECT_FALSE(p.RemoveSuffixNoCase("LongerFile"));
}

TEST(CRefStringEdit, Substrings) {
    CRefString out;
    // Mid clamps a count that runs past the end. A start past the end, or a zero count, gives
    // empty text. A wide source gives a wide result.
    CRefString("abcd").Mid(2, 10, out);
    EXPECT_STREQ(out.c_str(), "cd");
    CRefString("abcd").Mid(5, out);
    EXPECT_TRUE(out.IsEmpty());
    CRefString("abcd").Mid(1, 0, out);
    EXPECT_TRUE(out.IsEmpty());
    Wide(u"a\u20ACb").Mid(1, 1, out);
    EXPECT_TRUE(out.IsWide());
    EXPECT_EQ(out.GetAt(0), 0x20AC);
    CRefString left;
    left.AssignLeft(CRefString("abcdef"), 3);
    EXPECT_STREQ(left.c_str(), "abc");
}

TEST(CRefStringFormat, MeasuredWithoutGuessing) {
    CRefString s;
    int marker = 0;
    // The text form of a pointer depends on the platform, so the expected value comes from
    // snprintf with the same format.
    s.Format("%p", static_cast<void*>(&marker));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&marker));
    EXPECT_STREQ(s.c_str(), expected);

    s.Format("%f", 1e300);  // far longer than any fixed guess for a float
    // "%f" prints 1e300 as 301 integer digits, a dot and six decimals: 301 + 1 + 6 = 308, with the
    // dot at index 301.
    EXPECT_EQ(s.Length(), 308u);
    EXPECT_EQ(s.Find(".000000"), 301);

    // 600 'x' characters, '-' and "7" make 602 characters.
    s.Format("%s-%d", std::string(600, 'x').c_str(), 7);
    EXPECT_EQ(s.Length(), 602u);
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());

    CRefString w = Wide(u"\u20AC");
    // AppendFormat on wide text keeps it wide.
    w.AppendFormat("=%d", 5);
    EXPECT_TRUE(w.IsWide());
    EXPECT_EQ(w.Compare(Wide(u"\u20AC=5")), 0);

    // Arguments may point into the string being formatted.
    CRefString self("abc");
    self.Format("%s%s", self.c_str(), self.c_str());
    EXPECT_STREQ(self.c_str(), "abcabc");
}

// The %d, %u or %i is replaced by the value and "%%" becomes "%". The value is padded to the width
// with zeros when zeroPad is set and with spaces otherwise, so width 3 gives "  7". With no
// placeholder the call returns false and the text is unchanged.
TEST(CRefStringFormat, Placeholders) {
    struct Case {
        const char* name;
        const char* text;
        int zeroPad;
        uint32_t width;
        const char* expected;
        bool replaced;
    };
    const Case cases[] = {
        {"doubled percent", "%%%d", 0, 0, "%7", true},
        {"zero padded", "%%%d", 1, 3, "%007", true},
        {"width only", "[%d]", 0, 3, "[  7]", true},
        {"unsigned", "n=%u", 0, 0, "n=7", true},
        {"i", "n=%i", 0, 0, "n=7", true},
        {"none", "plain", 0, 0, "plain", false},
    };
    for (const Case& c : cases) {
        CRefString s(c.text);
        EXPECT_EQ(s.ReplaceIntPlaceholder(7, c.zeroPad, c.width), c.replaced) << c.name;
        EXPECT_STREQ(s.c_str(), c.expected) << c.name;
    }
    CRefString e;
    EXPECT_TRUE(e.SetInt(42));
    EXPECT_STREQ(e.c_str(), "42");
    CRefString x("x%dy");
    EXPECT_TRUE(x.SetInt(42));
    EXPECT_STREQ(x.c_str(), "x42y%d");

    CRefString f("v=%f");
    EXPECT_TRUE(f.ReplaceFloatPlaceholder(2.5f));
    EXPECT_STREQ(f.c_str(), "v=2.5");
    CRefString g("%g|");
    // With zero padding, width 6 and 2 decimals, one third becomes "0.33", padded on the left to
    // "000.33".
    EXPECT_TRUE(g.ReplaceFloatPlaceholder(1.0f / 3.0f, 1, 6, 2));
    EXPECT_STREQ(g.c_str(), "000.33|");
}

// ToInt skips leading spaces, tabs and line ends, takes an optional sign and stops at the first
// non-digit. It gives 0 when no digits come first. Each case is repeated on a widened copy.
TEST(CRefStringNumbers, Conversions) {
    struct IntCase {
        const char* text;
        int32_t expected;
    };
    const IntCase ints[] = {{"42", 42}, {"  -17x", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"\t\n12", 12}};
    for (const IntCase& c : ints) {
        EXPECT_EQ(CRefString(c.text).ToInt(), c.expected) << c.text;
        CRefString w(c.text);
        w.Widen();
        EXPECT_EQ(w.ToInt(), c.expected) << "wide " << c.text;
    }
    // An exponent is read, so "-2.5e2" gives -250, and reading stops at the 'z'.
    EXPECT_DOUBLE_EQ(CRefString(" -2.5e2z").ToFloat(), -250.0);
    EXPECT_DOUBLE_EQ(Wide(u"0.125").ToFloat(), 0.125);
    EXPECT_DOUBLE_EQ(CRefString("x").ToFloat(), 0.0);

    struct RadixCase {
        int32_t value;
        uint32_t radix;
        const char* expected;
    };
    // In radix 16 and 2, negative values come out as the 32-bit unsigned pattern, while radix 10
    // keeps the minus sign. Digits above 9 are lower-case letters, so 35 in radix 36 is "z".
    const RadixCase radixes[] = {{255, 16, "ff"}, {-1, 16, "ffffffff"}, {-42, 10, "-42"}, {5, 2, "101"},
                                 {35, 36, "z"},   {0, 8, "0"},          {-1, 2, "11111111111111111111111111111111"}};
    for (const RadixCase& c : radixes) {
        CRefString s("old text");
        s.SetIntRadix(c.value, c.radix);
        EXPECT_STREQ(s.c_str(), c.expected) << c.value << " radix " << c.radix;
    }
}

// AppendPath puts a '/' before the new part unless the text is empty or already ends in '/'. A
// null part still adds the '/'.
TEST(CRefStringPaths, JoinAndSplit) {
    struct JoinCase {
        const char* name;
        const char* base;
        const char* add;
        const char* expected;
    };
    const JoinCase joins[] = {
        {"after slash", "a/", "b", "a/b"},
        {"empty base", "", "b", "b"},
        {"separator added", "a", "b", "a/b"},
        {"null adds separator", "a", nullptr, "a/"},
        {"backslash is not a final slash", "a\\", "b", "a\\/b"},
    };
    for (const JoinCase& c : joins) {
        CRefString s(c.base);
        s.AppendPath(c.add);
        EXPECT_STREQ(s.c_str(), c.expected) << c.name;
    }
    CRefString s;
    // AssignConcat joins the two parts with '/', leaving it out for an empty folder. AssignConcat3
    // adds its third part with no separator.
    s.AssignConcat("folder", "name");
    EXPECT_STREQ(s.c_str(), "folder/name");
    s.AssignConcat("", "name");
    EXPECT_STREQ(s.c_str(), "name");
    s.AssignConcat3("f", "n", ".txt");
    EXPECT_STREQ(s.c_str(), "f/n.txt");
    // The result is the base, a '/', then the path with '-' before its file name. The folder part
    // keeps its backslashes, and only the last separator becomes "/-". The extensions follow in
    // order.
    s.FlattenPath("Cache", "Resources\\Frames\\pic.tga", ".frm");
    EXPECT_STREQ(s.c_str(), "Cache/Resources\\Frames/-pic.tga.frm");
    s.FlattenPath("Cache", "pic.tga", ".a", ".b");
    EXPECT_STREQ(s.c_str(), "Cache/-pic.tga.a.b");

    CRefString list;
    // Here the first argument is a separator. The first item goes in alone, later ones follow ",
    // ", and an empty item adds nothing.
    list.AssignConcat(", ", CRefString("a"));
    list.AssignConcat(", ", CRefString("b"));
    list.AssignConcat(", ", CRefString());
    EXPECT_STREQ(list.c_str(), "a, b");

    // SplitPath breaks at the last '/' or '\\' and drops that separator. The outputs start as "x"
    // and "y" to show they are overwritten, and a null folder pointer fills only the name.
    struct SplitCase {
        const char* path;
        const char* folder;
        const char* name;
    };
    const SplitCase splits[] = {{"a/b\\c.txt", "a/b", "c.txt"},
                                {"c.txt", "", "c.txt"},
                                {"/c.txt", "", "c.txt"},
                                {"dir/", "dir", ""}};
    for (const SplitCase& c : splits) {
        CRefString folder("x"), name("y");
        SplitPath(c.path, &folder, &name);
        EXPECT_STREQ(folder.c_str(), c.folder) << c.path;
        EXPECT_STREQ(name.c_str(), c.name) << c.path;
        CRefString onlyName;
        SplitPath(CRefString(c.path), nullptr, &onlyName);
        EXPECT_STREQ(onlyName.c_str(), c.name) << c.path;
    }
}

}  // namespace
