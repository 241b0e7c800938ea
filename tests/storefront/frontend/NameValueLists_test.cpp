// The settings lists read from "nameval.txt" files: the list the files make, the store built over
// them with its precedence, the value exports answering from them, and their release at shut-down.
#include <gtest/gtest.h>

#include <string>

#include "api/OmbriskApi.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/frontend/CNameValuePair.h"
#include "storefront/frontend/CNameValueStore.h"
#include "storefront/frontend/SetupValues.h"
#include "storefront/object/CResourceListRegistry.h"

namespace {

// Points every registered list at the fixture folder for one test, with an empty store, and back
// at the old root afterwards.
class NameValueRoot : public ::testing::Test {
protected:
    // The store is cleared before relocating, so the next value query builds it afresh from the
    // fixture's lists rather than answering from an earlier test's pairs.
    void SetUp() override {
        previous_ = DataRoot();
        DataRoot() = (std::string(PELMO_TEST_INPUTS) + "/nameval_root").c_str();
        CNameValueStore::Instance().Clear();
        GetResourceListRegistry().RelocateAll();
    }
    // The store is cleared before ReleaseAll, the order shut-down uses: pairs are dropped before
    // the lists free them. RelocateAll after restoring the root points every list back at that
    // root.
    void TearDown() override {
        CNameValueStore::Instance().Clear();
        GetResourceListRegistry().ReleaseAll();
        DataRoot() = previous_;
        GetResourceListRegistry().RelocateAll();
    }
    // The data root in force before SetUp, put back by TearDown.
    CRefString previous_;
};

// Joins each pair as name=value followed by a semicolon, skipping null entries; a null list gives
// an empty string. Two pairs A/1 and "B"/"x y" give "A=1;B=x y;".
std::string PairsOf(const CNameValuePairList* list) {
    std::string text;
    for (uint32_t i = 0; list && i < list->GetCount(); ++i) {
        const CNameValuePair* pair = list->GetAt(i);
        if (!pair) continue;
        text += std::string(pair->GetName().c_str()) + "=" + pair->GetValue().c_str() + ";";
    }
    return text;
}

TEST_F(NameValueRoot, EachFileIsOneListNamedByItsPath) {
    CResourceList<CNameValuePairList>& files = setupvalues::GetNameValueListFiles();
    CRefString title;
    files.GetTitle(title);
    EXPECT_STREQ(title.c_str(), "Name Value Pair List Files");
    // Four lists, one per file, the one in the Lists subfolder among them; a name with no file
    // finds nothing.
    EXPECT_EQ(files.GetCount(), 4u);
    const struct {
        const char* list;
        const char* pairs;  // null: no such list
    } cases[] = {
        {"Application", "Shared=from application;Speed=12;speed=13;"},
        {"Channel", "Shared=from channel;Channel Only=2.5;Both Lower=channel;"},
        {"Kelvane", "shared=from kelvane;Kelvane Only=k;both lower=kelvane;Not A Number=abc;"},
        {"Lists/Ignored", "Ignored=never seen;"},
        {"Missing", nullptr},
    };
    for (const auto& c : cases) {
        const CNameValuePairList* list = setupvalues::FindNameValueList(c.list);
        if (!c.pairs) {
            EXPECT_EQ(list, nullptr) << c.list;
            continue;
        }
        ASSERT_NE(list, nullptr) << c.list;
        EXPECT_EQ(PairsOf(list), c.pairs) << c.list;
    }
}

// Application outranks channel, which outranks kelvane; names match without case, and the first of
// two in one list wins. A found value that is not a number gives 0 rather than the default, and
// "2.5" gives 2 as an integer.
TEST_F(NameValueRoot, TheExportsAnswerFromTheFilesWithTheirPrecedence) {
    const struct {
        const char* name;
        const char* query;
        const char* text;  // the answer with default "none"
        int32_t number;    // the answer with default -1
    } cases[] = {
        {"application over channel and kelvane", "Shared", "from application", 0},
        {"names without regard to case", "sHARED", "from application", 0},
        {"first of two equal names in one list", "SPEED", "12", 12},
        {"channel over kelvane", "both lower", "channel", 0},
        {"only in the channel", "Channel Only", "2.5", 2},
        {"only in the kelvane list", "kelvane only", "k", 0},
        {"lists of other names are not asked", "Ignored", "none", -1},
        {"absent", "Nothing", "none", -1},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(omdll_GetValueAsString(c.query, "none"), c.text) << c.name;
        EXPECT_EQ(omdll_GetValueAsInt(c.query, -1), c.number) << c.name;
    }
    // The float answer reads the whole "2.5"; an absent name returns the default unchanged.
    EXPECT_FLOAT_EQ(omdll_GetValueAsFloat("Channel Only", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(omdll_GetValueAsFloat("Absent", 0.25f), 0.25f);
}

TEST_F(NameValueRoot, ReleasedListsAreReadAgainByTheNextStore) {
    EXPECT_STREQ(omdll_GetValueAsString("Kelvane Only", "none"), "k");
    CResourceList<CNameValuePairList>& files = setupvalues::GetNameValueListFiles();
    const int32_t kelvane = files.FindIndexByName("Kelvane", -1);
    ASSERT_GE(kelvane, 0);
    // The query at the top loaded this list on demand.
    EXPECT_TRUE(files.IsItemLoaded(static_cast<uint32_t>(kelvane)));
    // What omdll_ShutDown does: the store lets go of the pairs before the lists free them.
    CNameValueStore::Instance().Clear();
    GetResourceListRegistry().ReleaseAll();
    // ReleaseAll unloads it even though it was loaded through the store.
    EXPECT_FALSE(files.IsItemLoaded(static_cast<uint32_t>(kelvane)));
    // Answering again after the release still works: the kelvane list is read again, and the
    // application list still wins for "Shared".
    EXPECT_STREQ(omdll_GetValueAsString("Kelvane Only", "none"), "k");
    EXPECT_STREQ(omdll_GetValueAsString("Shared", "none"), "from application");
}

TEST(NameValuePairList, AppendedPairsAreOwnedAndWrittenAsNestedBlocks) {
    CNameValuePairList list;
    list.Append(new CNameValuePair("A", "1"));
    // A null append is dropped: three appends leave a count of 2, and GetAt past the end gives
    // null.
    list.Append(nullptr);
    list.Append(new CNameValuePair("B", "x y"));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(PairsOf(&list), "A=1;B=x y;");
    EXPECT_EQ(list.GetAt(2), nullptr);
    std::string text;
    // The rendered text names the pair type and the count of pairs kept.
    list.RenderText(text, 0);
    EXPECT_NE(text.find("Name Value Pair=CNameValuePair"), std::string::npos) << text;
    EXPECT_NE(text.find("Item Count=2"), std::string::npos) << text;
}

}  // namespace
