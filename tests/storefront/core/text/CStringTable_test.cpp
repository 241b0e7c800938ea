// Localised texts keep their English value; the string table translates only by its full key.
#include "storefront/core/text/CStringTable.h"

#include <gtest/gtest.h>

#include "storefront/core/text/CLocalizedString.h"

namespace {

// The conversion to const CRefString& and GetEnglish both give the English text passed first.
TEST(CLocalizedString, ReadsTheEnglishText) {
    static const CLocalizedString closed("Connection Closed", "status line", 0);
    EXPECT_STREQ(closed.c_str(), "Connection Closed");
    const CRefString& asString = closed;
    EXPECT_EQ(asString.Compare("Connection Closed"), 0);
    EXPECT_STREQ(closed.GetEnglish(), "Connection Closed");
}

// The shared instance has no pairs, so Translate leaves text as it was, whether empty or not.
TEST(CStringTable, TheLibraryTableIsEmpty) {
    EXPECT_EQ(CStringTable::Instance().GetCount(), 0u);
    CRefString text("Close");
    CStringTable::Instance().Translate(text, "window button");
    EXPECT_STREQ(text.c_str(), "Close");
    CRefString empty;
    CStringTable::Instance().Translate(empty, "window button");
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CStringTable, TranslatesByTextAndComment) {
    CStringTable table;
    CRefString key;
    // The key is the text, "[END] (", the comment and ")".
    CStringTable::BuildKey(CRefString("Close"), "window button", key);
    EXPECT_STREQ(key.c_str(), "Close[END] (window button)");
    table.AddPair(CRefString("Apply[END] (form)"), CRefString("Anwenden"));
    table.AddPair(key, CRefString("Schliessen"));
    table.AddPair(CRefString("Zoom"), CRefString("Vergroessern"));
    ASSERT_EQ(table.GetCount(), 3u);

    struct Case {
        const char* name;
        const char* text;
        const char* comment;
        const char* expected;
    };
    // With a comment, Translate looks up the built key, and with a null comment it looks up the
    // bare text. Lookup is case-sensitive, and text with no exact match stays as it is.
    const Case cases[] = {
        {"with comment", "Close", "window button", "Schliessen"},
        {"without comment", "Close", nullptr, "Close"},
        {"empty comment", "Close", "", "Close"},
        {"other comment", "Close", "dialog", "Close"},
        {"plain key", "Zoom", nullptr, "Vergroessern"},
        {"first pair", "Apply", "form", "Anwenden"},
        {"case matters", "close", "window button", "close"},
    };
    for (const Case& c : cases) {
        CRefString text(c.text);
        table.Translate(text, c.comment);
        EXPECT_STREQ(text.c_str(), c.expected) << c.name;
    }
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
}

}  // namespace
