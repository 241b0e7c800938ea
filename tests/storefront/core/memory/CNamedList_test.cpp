// Named lists: lookups by name, by file-name part and by bisection, growth, and the fatal reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storefront/core/memory/CNamedList.h"

namespace {

// A sortable list over plain names, with an optional title and folder.
class NameList : public CSortableNamedList {
public:
    // The folder pointer is kept, not copied, so the string it points to must outlive the list.
    // The title and folder only show up in the fatal reports.
    explicit NameList(std::vector<std::string> names, std::string title = "", const char* folder = nullptr)
        : m_names(std::move(names)), m_title(std::move(title)), m_folder(folder) {}
    const char* GetItemName(uint32_t i) const override { return m_names[i].c_str(); }
    void GetItemNameString(CRefString& out, uint32_t i) const override { out = m_names[i].c_str(); }
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_names.size()); }
    void GetTitle(CRefString& out) const override { out = m_title.c_str(); }
    const char* GetFolder() const override { return m_folder; }

private:
    std::vector<std::string> m_names;
    std::string m_title;
    const char* m_folder;
};

// Each row holds a value, a name and an optional alternative. The row with a null name ends the
// table, so GetCount is 3.
const CStaticNameRow kMethods[] = {
    {10, "Absolute", "Abs"},
    {20, "Relative", nullptr},
    {30, "Fonts/Centered", "Middle"},
    {0, nullptr, nullptr},
};

// The char* form matches names and alternatives without regard to case, and also matches the part
// after a slash, so "Centered" finds "Fonts/Centered". The CRefString form gets -1 here even for
// an exact name.
TEST(StaticNameList, TextFormFindsByNameAndAlternativeStringFormNever) {
    CStaticNameList list(kMethods);
    EXPECT_EQ(list.GetCount(), 3u);
    struct Case {
        const char* key;
        int32_t hint;
        int32_t expected;
    };
    const Case cases[] = {{"relative", -1, 1}, {"ABS", -1, 0}, {"middle", -1, 2}, {"Centered", -1, 2},
                          {"x/Centered", 1, 2}, {"Absolute", 0, 0}, {"none", -1, -1}};
    for (const Case& c : cases) EXPECT_EQ(list.FindIndexByName(c.key, c.hint), c.expected) << c.key;
    EXPECT_EQ(list.FindIndexByName(CRefString("Relative"), -1), -1);
    EXPECT_EQ(list.GetValue(2), 30);
}

TEST(NamedValueList, AddFindRemoveSwapAndValues) {
    CNamedValueList list;
    // Add returns the index of the new item. AddItem gives the item a value of 0.
    EXPECT_EQ(list.Add("Fonts/Arial", 5), 0);
    EXPECT_EQ(list.Add("b/Arial", 6), 1);
    EXPECT_EQ(list.AddItem("Plain"), 2);
    EXPECT_EQ(list.GetValue(2), 0);
    EXPECT_EQ(list.FindIndexByName("plain", -1), 2);
    // Two items share the file-name part "Arial", and the lower index wins. With hint 0, "b/arial"
    // still finds 1, because the full name matches there.
    EXPECT_EQ(list.FindIndexByName("x/Arial", -1), 0);  // file-name part: the lower index wins
    EXPECT_EQ(list.FindIndexByName("b/arial", 0), 1);
    EXPECT_EQ(list.FindByValue(6), 1);
    EXPECT_EQ(list.FindByValue(99), -1);
    // An index past the end gives a null name.
    EXPECT_EQ(list.GetItemName(3), nullptr);
    EXPECT_TRUE(list.IsItemEnabled(1));
    list.SetItemEnabled(1, false);
    EXPECT_FALSE(list.IsItemEnabled(1));
    list.SetItemText(0, CRefString("text"));
    EXPECT_EQ(list.GetItemText(0).Compare("text"), 0);
    // After the swap the order is Plain, b/Arial, Fonts/Arial. RemoveAt(0) then shifts b/Arial
    // down to index 0.
    list.SwapItems(0, 2);
    EXPECT_STREQ(list.GetItemName(0), "Plain");
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.GetItemName(0), "b/Arial");
}

// The first Add allocates room for exactly one item. The later loops fill the list up to whatever
// capacity it has reached, and growth steps such as 10 to 12 and 3 to 4 are checked directly.
TEST(NamedValueList, GrowthRule) {
    CNamedValueList list;
    list.Add("first", 0);
    EXPECT_EQ(list.GetCapacity(), 1u);
    while (list.GetCount() < 10) list.Add("n", 0);
    const uint32_t capacity = list.GetCapacity();
    while (list.GetCount() < capacity) list.Add("n", 0);
    EXPECT_EQ(GrownCapacity(10, 10), 12u);
    EXPECT_EQ(GrownCapacity(0, 0), 1u);
    EXPECT_EQ(GrownCapacity(3, 3), 4u);
}

// The bisection compares names without regard to case, and the "!" name sorts first. Every hint,
// valid or not, gives the same answers.
TEST(SortableNamedList, BinarySearchWithHintsAndBangNames) {
    NameList list({"!first", "alpha", "Beta", "gamma", "zeta"});
    list.SetSorted(true);
    for (int32_t hint : {-1, 0, 2, 4}) {
        EXPECT_EQ(list.FindIndexByName("!FIRST", hint), 0) << hint;
        EXPECT_EQ(list.FindIndexByName(CRefString("beta"), hint), 2) << hint;
        EXPECT_EQ(list.FindIndexByName("zeta", hint), 4) << hint;
        EXPECT_EQ(list.FindIndexByName("nothing", hint), -1) << hint;
    }
    // "dir/gamma" fails the bisection and is then found by its file-name part.
    EXPECT_EQ(list.FindIndexByName("dir/gamma", -1), 3);  // file-name fallback after the bisection
    NameList unsorted({"b", "a", "dir/c"});
    // An unsorted list still matches without regard to case and by file-name part.
    EXPECT_EQ(unsorted.FindIndexByName("A", 0), 1);
    EXPECT_EQ(unsorted.FindIndexByName("other/C", -1), 2);
}

// Ids come from a shared counter on first request. b asks first, so a gets the next id, and b
// keeps its own on a second request.
TEST(NamedList, UniqueIdsAreAssignedOnFirstRequest) {
    NameList a({}), b({});
    const int32_t first = b.GetUniqueId();
    EXPECT_EQ(a.GetUniqueId(), first + 1);
    EXPECT_EQ(b.GetUniqueId(), first);
}

// The report lists the first ten items (n0 to n9) followed by "...", and the process exits with
// code 255.
TEST(NamedListDeathTest, MissingItemReportNamesTheListAndTenItems) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("n" + std::to_string(i));
    NameList list(names, "Game Information Files", "Resources/Games");
    EXPECT_EXIT(list.FindIndexOrFail("wanted", -1), ::testing::ExitedWithCode(255),
                "Fatal Not Found Error.*looking for is \"wanted\" which should be in the \"Game Information Files\" "
                "list located in the \"Resources/Games\" folder.*9\\) n9\r\n \\.\\.\\.\r\n\r\nThe item was "
                "referenced by \"Program.EXE\".*B\\) You \\(or someone else\\) deleted \"wanted\"");
}

// An empty list prints the "no items" line. When the title equals the folder apart from case, the
// folder clause is left out of the report.
TEST(NamedListDeathTest, EmptyListAndTitleEqualToFolder) {
    NameList list({}, "Fonts", "fonts");
    EXPECT_EXIT(list.FindIndexOrFail(CRefString("x"), -1), ::testing::ExitedWithCode(255),
                "in the \"Fonts\" list\r\n\r\n\\*\\*\\*List contains no items\\*\\*\\* ");
    // With no title, the report names the folder instead of a list.
    NameList folderOnly({"a"}, "", "Skins");
    EXPECT_EXIT(folderOnly.FindIndexOrFail("x", -1), ::testing::ExitedWithCode(255),
                "which should be in the \"Skins\" folder\r\n\r\nThat list does contain");
}

// Duplicates are found by file-name part without regard to case, so "a/Foo" and "b/FOO" clash even
// with an item between them. Both full names are printed.
TEST(NamedListDeathTest, DuplicateFileNamePartsEndTheProcess) {
    NameList ok({"a/Foo", "b/Bar"});
    ok.CheckDuplicateNames();
    NameList twice({"a/Foo", "x", "b/FOO"}, "Sequences");
    EXPECT_EXIT(twice.CheckDuplicateNames(), ::testing::ExitedWithCode(255),
                "Fatal Error.*Found two items with the same name.\r\n\r\na/Foo\r\nb/FOO\r\n\r\nThe problem is in the "
                "\"Sequences\" list");
}

}  // namespace
