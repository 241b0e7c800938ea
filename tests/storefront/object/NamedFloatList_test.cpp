// Named float lists, the pointer-array growth rule and usage stamps.
#include <gtest/gtest.h>

#include <vector>

#include "storefront/core/memory/CPointerArray.h"
#include "storefront/object/CNamedFloatList.h"
#include "storefront/object/CUsageStamp.h"

namespace {

// GrowTo is called before each append. The capacity rises by one up to 10 and then by two, and a
// request below the current capacity leaves it at 14.
TEST(PointerArrayGrowTo, CapacityGrowsByTheLibraryRule) {
    CPointerArray array;
    const uint32_t expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12, 14};
    for (uint32_t i = 0; i < 13; ++i) {
        array.GrowTo(array.m_count + 1);
        array.m_items[array.m_count++] = nullptr;
        EXPECT_EQ(array.m_capacity, expected[i]) << "append " << i;
    }
    array.GrowTo(5);
    EXPECT_EQ(array.m_capacity, 14u);
    // FreeAll releases the storage that the growth allocated.
    array.FreeAll();
}

// AddItem answers the new item's index. Names match without regard to case, and the hint does not
// change the result: hint 2 still finds "Half" at 1. A name with a folder matches "Fonts/Arial" by
// its file name alone, while "b/ARIAL" matches item 3 in full ahead of that. An empty name finds
// nothing.
TEST(NamedFloatList, FindsByNameHintFileNameAndValue) {
    CNamedFloatList list;
    EXPECT_EQ(list.AddItem("Fonts/Arial", 1.5f), 0);
    EXPECT_EQ(list.AddItem("Half", 0.5f), 1);
    EXPECT_EQ(list.AddItem("Other Half", 0.5f), 2);
    EXPECT_EQ(list.AddItem(CRefString("b/arial"), 2.0f), 3);
    struct Case {
        const char* name;
        int32_t hint;
        int32_t expected;
    };
    const Case cases[] = {
        {"half", -1, 1},       {"HALF", 1, 1},    {"half", 2, 1},        {"x/Arial", -1, 0},
        {"Arial", -1, 0},      {"b/ARIAL", -1, 3}, {"missing", -1, -1},  {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.FindIndexByName(c.name, c.hint), c.expected) << c.name << " hint " << c.hint;
    }
    // Two items hold 0.5, and the first of them is returned.
    EXPECT_EQ(list.FindByFloatValue(0.5f), 1);
    EXPECT_EQ(list.FindByFloatValue(9.0f), -1);
    EXPECT_STREQ(list.GetItemName(3), "b/arial");
    EXPECT_EQ(list.GetItemName(4), nullptr);
    list.SetItemEnabled(1, false);
    EXPECT_FALSE(list.IsItemEnabled(1));
    // After the swap, removing index 0 drops "Half"; the rest shift down, so "Fonts/Arial" is
    // first again.
    list.SwapItems(0, 1);
    EXPECT_STREQ(list.GetItemName(0), "Half");
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(list.GetItemName(0), "Fonts/Arial");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
}

// Touch counts both recent and total accesses, and ResetRecent zeroes only the recent count while
// counting the reset. ClearFlags zeroes the three states and counts the clear. Reset zeroes every
// counter.
TEST(UsageStamp, Bookkeeping) {
    CUsageStamp stamp;
    stamp.Touch();
    stamp.Touch();
    EXPECT_EQ(stamp.m_RecentAccesses, 2u);
    EXPECT_EQ(stamp.m_TotalAccesses, 2u);
    stamp.ResetRecent();
    EXPECT_EQ(stamp.m_RecentAccesses, 0u);
    EXPECT_EQ(stamp.m_RecentResets, 1u);
    stamp.m_StateA = stamp.m_StateB = stamp.m_StateC = 1;
    stamp.ClearFlags();
    EXPECT_EQ(stamp.m_StateA + stamp.m_StateB + stamp.m_StateC, 0);
    EXPECT_EQ(stamp.m_FlagClears, 1u);
    stamp.Reset();
    EXPECT_EQ(stamp.m_TotalAccesses, 0u);
    EXPECT_EQ(stamp.m_FlagClears, 0u);
}

// Four items, of which 1 and 3 are loaded; Unload records each index it is asked to unload.
class FakeList : public CUnloadableList {
public:
    bool IsScanned() const override { return scanned; }
    uint32_t GetCount() const override { return 4; }
    bool IsItemLoaded(uint32_t i) const override { return i % 2 == 1; }
    void Unload(uint32_t i) override { unloaded.push_back(i); }
    bool scanned = false;
    std::vector<uint32_t> unloaded;
};

// An unscanned list is left alone. A scanned one has only its loaded items unloaded, in index
// order.
TEST(UnloadLoadedItems, OnlyLoadedItemsOfScannedLists) {
    FakeList list;
    UnloadLoadedItems(list);
    EXPECT_TRUE(list.unloaded.empty());
    list.scanned = true;
    UnloadLoadedItems(list);
    EXPECT_EQ(list.unloaded, (std::vector<uint32_t>{1, 3}));
}

}  // namespace
