// Sharing, copy on write, width changes and the file form of CRefString.
#include "storefront/core/text/CRefString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/storefront/core/text/RefString_helpers.h"

namespace {

// Empty text made by default construction, Empty, assigning "" or constructing from "" shares one
// block. Counts are taken relative to base, so the test does not depend on other holders of that
// block.
TEST(CRefStringSharing, EmptyStringsShareOneBlock) {
    CRefString a;
    const uint32_t base = a.GetRefCount();
    {
        CRefString b;
        CRefString c("x");
        c.Empty();
        CRefString d("y");
        d = "";
        CRefString e("");
        EXPECT_TRUE(a.SharesBlockWith(b));
        EXPECT_TRUE(a.SharesBlockWith(c));
        EXPECT_TRUE(a.SharesBlockWith(d));
        EXPECT_TRUE(a.SharesBlockWith(e));
        EXPECT_EQ(a.GetRefCount(), base + 4);
    }
    EXPECT_EQ(a.GetRefCount(), base);
    EXPECT_EQ(a.GetBlockCapacity(), 0u);
    EXPECT_FALSE(a.IsWide());
    EXPECT_TRUE(a.IsEmpty());
}

// The first change to b copies the block, which leaves a as its only holder.
TEST(CRefStringSharing, CopiesShareUntilOneChanges) {
    CRefString a("hello");
    CRefString b(a);
    EXPECT_TRUE(a.SharesBlockWith(b));
    EXPECT_EQ(a.GetRefCount(), 2u);
    b.Append(" world");
    EXPECT_FALSE(a.SharesBlockWith(b));
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(b.c_str(), "hello world");
    EXPECT_EQ(a.GetRefCount(), 1u);
}

TEST(CRefStringSharing, AssignmentInPlaceOrNewBlock) {
    CRefString a("abcdef");
    const char* before = a.c_str();
    a = "xyz";  // unshared and large enough: same block, capacity kept
    EXPECT_EQ(a.c_str(), before);
    EXPECT_EQ(a.GetCapacity(), 6u);
    EXPECT_STREQ(a.c_str(), "xyz");

    CRefString b(a);
    b = "12";  // shared: a new block of exactly the text's length
    EXPECT_EQ(b.GetCapacity(), 2u);
    EXPECT_STREQ(a.c_str(), "xyz");
    EXPECT_STREQ(b.c_str(), "12");

    // Growing past capacity 6 allocates a new block of exactly the 15 characters.
    a = "longer than six";
    EXPECT_EQ(a.GetCapacity(), 15u);
}

// Sources inside the string's own buffer work: "abab" plus "bab" from index 1 gives "ababbab", and
// Set from index 2 then gives "abbab".
TEST(CRefStringSharing, SelfAssignmentAndSelfAppend) {
    CRefString a("ab");
    a = a;
    EXPECT_STREQ(a.c_str(), "ab");
    a.Append(a);
    EXPECT_STREQ(a.c_str(), "abab");
    a.Append(a.c_str() + 1);
    EXPECT_STREQ(a.c_str(), "ababbab");
    a.Set(a.c_str() + 2);
    EXPECT_STREQ(a.c_str(), "abbab");
}

// Clear on an unshared string keeps its buffer and its capacity. A cleared shared copy moves to
// the shared empty block.
TEST(CRefStringSharing, ClearKeepsAnUnsharedBuffer) {
    CRefString a("abc");
    const char* buf = a.c_str();
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.c_str(), buf);
    EXPECT_EQ(a.GetCapacity(), 3u);
    CRefString b("abc");
    CRefString c(b);
    c.Clear();
    EXPECT_TRUE(c.SharesBlockWith(CRefString()));
    EXPECT_STREQ(b.c_str(), "abc");
}

// Unlike Clear, Reset gives up even an unshared buffer.
TEST(CRefStringSharing, ResetSharesTheEmptyBlock) {
    CRefString a("abc");
    a.Reset();
    EXPECT_TRUE(a.SharesBlockWith(CRefString()));
}

// Every changing operation leaves a string that shared the block untouched.
TEST(CRefStringSharing, EveryChangeCopiesASharedBlock) {
    struct Case {
        const char* name;
        std::function<void(CRefString&)> change;
    };
    const Case cases[] = {
        {"SetAt", [](CRefString& s) { s.SetAt(0, u'X'); }},
        {"SetAt wide", [](CRefString& s) { s.SetAt(0, u'\u20AC'); }},
        {"AppendN bytes", [](CRefString& s) { s.AppendN("xyz", 2); }},
        {"Append string", [](CRefString& s) { s.Append(CRefString("!")); }},
        {"operator+= char", [](CRefString& s) { s += '!'; }},
        {"AppendRepeated", [](CRefString& s) { s.AppendRepeated(u'-', 3); }},
        {"Clear", [](CRefString& s) { s.Clear(); }},
        {"Set shorter", [](CRefString& s) { s = "ab"; }},
        {"GetBuffer and write", [](CRefString& s) {
             // A write through the buffer from GetBuffer must reach only the copy.
             s.GetBuffer(8)[0] = 'Z';
             s.ReleaseBuffer();
         }},
        {"ReleaseBuffer shorter", [](CRefString& s) { s.ReleaseBuffer(2); }},
        {"TrimRight", [](CRefString& s) { s.TrimRight(); }},
        {"TrimLeft", [](CRefString& s) { s.TrimLeft(); }},
        {"RemoveSuffixNoCase", [](CRefString& s) { s.RemoveSuffixNoCase("DEF "); }},
        {"ReplaceChar", [](CRefString& s) { s.ReplaceChar('c', '#'); }},
        {"Delete", [](CRefString& s) { s.Delete(1, 2); }},
        {"Insert", [](CRefString& s) { s.Insert("++", 2); }},
        {"ReplaceAll", [](CRefString& s) { s.ReplaceAll("b", CRefString("BB")); }},
        {"KeepChars", [](CRefString& s) { s.KeepChars("ace"); }},
        {"Format", [](CRefString& s) { s.Format("%d", 5); }},
        {"AppendFormat", [](CRefString& s) { s.AppendFormat("%d", 5); }},
        {"Widen", [](CRefString& s) { s.Widen(); s.SetAt(0, u'w'); }},
        {"SetIntRadix", [](CRefString& s) { s.SetIntRadix(255, 16); }},
        {"AppendPath", [](CRefString& s) { s.AppendPath("x"); }},
    };
    for (const Case& c : cases) {
        CRefString original(" abcdef ");
        CRefString copy(original);
        ASSERT_TRUE(copy.SharesBlockWith(original)) << c.name;
        c.change(copy);
        EXPECT_STREQ(original.c_str(), " abcdef ") << c.name;
        EXPECT_FALSE(original.IsWide()) << c.name;
        // The count is 2 while the copy still shares the block and 1 otherwise. Sharing is
        // accepted only if the copy's text is unchanged.
        EXPECT_EQ(original.GetRefCount(), copy.SharesBlockWith(original) ? 2u : 1u) << c.name;
        EXPECT_FALSE(copy.SharesBlockWith(original) && copy.Compare(" abcdef ") != 0) << c.name;
    }
}

// In both widths a block's byte size is its capacity plus ten (3 + 10, 7 + 10). A wide block for 3
// units has capacity 2 × 3 + 1 = 7, yet GetCapacity reports 3.
TEST(CRefStringBlocks, SizesOfBlocks) {
    CRefString narrow("abc");
    EXPECT_EQ(narrow.GetBlockCapacity(), 3u);
    EXPECT_EQ(narrow.GetBlockBytes(), 13u);
    CRefString wide = Wide(u"abc");
    EXPECT_TRUE(wide.IsWide());
    EXPECT_EQ(wide.GetBlockCapacity(), 7u);
    EXPECT_EQ(wide.GetBlockBytes(), 17u);
    EXPECT_EQ(wide.GetCapacity(), 3u);
}

TEST(CRefStringConstruction, Forms) {
    EXPECT_TRUE(CRefString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_TRUE(CRefString("abc", 0).IsEmpty());
    CRefString bytes("abcdef", 3);
    EXPECT_STREQ(bytes.c_str(), "abc");
    const char16_t units[] = {u'a', 0, u'b'};
    // The block is still sized for all 3 requested units: 2 × 3 + 1 = 7.
    CRefString cut(units, 3);  // stops at the zero unit and pads
    EXPECT_EQ(cut.Length(), 1u);
    EXPECT_EQ(cut.GetBlockCapacity(), 7u);
    // A repeated character stays 8-bit for '*' and goes wide for the euro.
    CRefString stars(u'*', 3);
    EXPECT_FALSE(stars.IsWide());
    EXPECT_STREQ(stars.c_str(), "***");
    CRefString euros(u'\u20AC', 2);
    EXPECT_TRUE(euros.IsWide());
    EXPECT_EQ(euros.Length(), 2u);
    EXPECT_TRUE(CRefString(u'x', 0).IsEmpty());
}

// Appending 8-bit text to wide text stores 0xE9 as the unit 0x00E9. SetAt, Append or
// AppendRepeated with a character above 255 widens 8-bit text.
TEST(CRefStringWidth, AppendAndSetAt) {
    CRefString w = Wide(u"\u20AC");
    w.Append("ab\xE9");
    EXPECT_TRUE(w.IsWide());
    EXPECT_EQ(w.Length(), 4u);
    EXPECT_EQ(w.GetAt(3), 0xE9);

    CRefString s("abc");
    s.SetAt(2, u'\u20AC');
    EXPECT_TRUE(s.IsWide());
    EXPECT_EQ(s.Compare(Wide(u"ab\u20AC")), 0) << Describe(s);

    CRefString n("ab");
    n.Append(Wide(u"\u0100"));
    EXPECT_TRUE(n.IsWide());
    EXPECT_EQ(n.Compare(Wide(u"ab\u0100")), 0);

    CRefString e;
    e.Append(Wide(u"xy"));
    EXPECT_TRUE(e.IsWide());  // an empty string takes the other's width

    CRefString r("a");
    r.AppendRepeated(u'\u20AC', 2);
    EXPECT_TRUE(r.IsWide());
    EXPECT_EQ(r.Length(), 3u);
}

TEST(CRefStringWidth, WidenAndNarrow) {
    CRefString s("ab");
    s.Widen();
    EXPECT_TRUE(s.IsWide());
    EXPECT_EQ(s.GetBlockCapacity(), 5u);
    EXPECT_EQ(s.Compare("ab"), 0);
    CRefString w = Wide(u"a\u20AC");
    // Narrow replaces each character above 255 with '*'.
    w.Narrow();
    EXPECT_FALSE(w.IsWide());
    EXPECT_STREQ(w.c_str(), "a*");
}

// operator[] yields a signed value, so 0xE9 sign-extends to 0xFFE9. GetAt zero-extends and returns
// 0 past the end.
TEST(CRefStringReading, SignAndZeroExtension) {
    CRefString s("\xE9");
    EXPECT_EQ(static_cast<uint16_t>(s[0]), 0xFFE9);
    EXPECT_EQ(static_cast<uint16_t>(s.GetAt(0)), 0x00E9);
    EXPECT_EQ(s.ByteAt(0), 0xE9);
    EXPECT_EQ(CRefString().GetAt(5), 0);
}

// Capacity becomes exactly what is asked for, leaving 10 - 2 = 8 free. The block copied for t has
// exactly 5.
TEST(CRefStringBuffers, GrowthIsExact) {
    CRefString s("ab");
    s.EnsureCapacity(10);
    EXPECT_EQ(s.GetCapacity(), 10u);
    EXPECT_EQ(s.GetFreeCapacity(), 8u);
    s.Append("cd");
    EXPECT_EQ(s.GetCapacity(), 10u);
    CRefString t(s);
    t.Reserve(5);  // enough capacity: stays shared
    EXPECT_TRUE(t.SharesBlockWith(s));
    t.EnsureCapacity(5);  // shared: copied
    EXPECT_FALSE(t.SharesBlockWith(s));
    EXPECT_EQ(t.GetCapacity(), 5u);
    EXPECT_STREQ(t.c_str(), "abcd");
}

// ReleaseBuffer with no length measures to the terminator that the 6-byte memcpy wrote. With a
// length it sets that length, cutting "12345" to "123". Because "wxyz" is written without a
// terminator, its length is passed.
TEST(CRefStringBuffers, DirectWriting) {
    CRefString s;
    char* buf = s.GetBuffer(8);
    std::memcpy(buf, "12345", 6);
    s.ReleaseBuffer();
    EXPECT_STREQ(s.c_str(), "12345");
    s.GetBuffer(0);
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s.c_str(), "123");
    CRefString shared(s);
    char* p = s.PrepareBuffer(4);
    EXPECT_FALSE(s.SharesBlockWith(shared));
    std::memcpy(p, "wxyz", 4);
    s.ReleaseBuffer(4);
    EXPECT_STREQ(s.c_str(), "wxyz");
    EXPECT_STREQ(shared.c_str(), "123");
}

struct FileFormCase {
    const char* name;
    CRefString text;
    const char* encoded;
};

TEST(CRefStringFileForm, Encode) {
    const FileFormCase cases[] = {
        {"8-bit as itself", CRefString("plain"), "plain"},
        {"euro", Wide(u"\u20AC"), "UNICODE-HEX<AC20>"},
        {"wide that fits", Wide(u"abc"), "abc"},
        {"whole text in hex", Wide(u"a\u20AC"), "UNICODE-HEX<6100AC20>"},
        {"literal marker escaped", CRefString("x UNICODE-HEX<41> y"),
         "x UNICODE-HEX<55004E00490043004F00440045002D004800450058003C00>41> y"},
    };
    for (const FileFormCase& c : cases) {
        CRefString out;
        c.text.EncodeForFile(out);
        EXPECT_FALSE(out.IsWide()) << c.name;
        EXPECT_STREQ(out.c_str(), c.encoded) << c.name;
    }
}

TEST(CRefStringFileForm, Decode) {
    struct Case {
        const char* name;
        const char* file;
        CRefString expected;
        bool wide;
    };
    const Case cases[] = {
        {"marker in text", "x UNICODE-HEX<AC20> y", Wide(u"x \u20AC y"), true},
        {"lower-case digits", "UNICODE-HEX<ac20>", Wide(u"\u20AC"), true},
        {"no closing", "UNICODE-HEX<41", CRefString("UNICODE-HEX<41"), false},
        {"odd digits dropped", "UNICODE-HEX<AC20A>", Wide(u"\u20AC"), true},
        {"two markers", "UNICODE-HEX<AC20>-UNICODE-HEX<0001>", Wide(u"\u20AC-\u0100"), true},
        {"no marker", "plain", CRefString("plain"), false},
        {"empty hex", "aUNICODE-HEX<>b", CRefString("ab"), false},
    };
    for (const Case& c : cases) {
        CRefString s(c.file);
        s.DecodeFromFile();
        EXPECT_EQ(s.Compare(c.expected), 0) << c.name << ": " << Describe(s);
        EXPECT_EQ(s.IsWide(), c.wide) << c.name;
    }
}

// The cases include unclosed markers, markers already in the text and empty text.
TEST(CRefStringFileForm, RoundTripsExactly) {
    const CRefString texts[] = {
        CRefString("plain"),
        CRefString("UNICODE-HEX<41"),
        CRefString("UNICODE-HEX<41>"),
        CRefString("a UNICODE-HEX<AC20> b UNICODE-HEX<"),
        Wide(u"\u20AC UNICODE-HEX<AC20>"),
        Wide(u"x\u4E2D\u6587y"),
        CRefString(),
    };
    for (const CRefString& t : texts) {
        CRefString file;
        t.EncodeForFile(file);
        CRefString back(file);
        back.DecodeFromFile();
        EXPECT_EQ(back.Compare(t), 0) << Describe(t) << " came back as " << Describe(back);
        // 8-bit text stays 8-bit; wide text with characters above 255 stays wide.
        EXPECT_EQ(back.IsWide(), t.IsWide()) << Describe(t);
    }
}

}  // namespace
