// The catalogue records read from their text files, and the lookups of one record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/catalogue/CatalogueRecords.h"

namespace {

// Reads one fixture file and keeps the object only if it is a T or derives from it. Any other
// object is deleted, and the caller gets null, which its ASSERT_NE reports. Ownership passes to
// the returned unique_ptr.
template <typename T>
std::unique_ptr<T> Load(const char* file) {
    const std::string path = std::string(PELMO_TEST_INPUTS) + "/catalogue/" + file;
    // Starts as null, so a read that sets nothing leaves Load returning an empty pointer.
    CObject* object = nullptr;
    CreateObjectFromFile(path.c_str(), kFileVerbatim, false, &object);
    T* typed = object && object->IsKindOf(T::GetStaticClassInfo()) ? static_cast<T*>(object) : nullptr;
    // Deleting null does nothing, so this one line covers both a failed read and an object of the
    // wrong type.
    if (!typed) delete object;
    return std::unique_ptr<T>(typed);
}

// Each case pairs a field's name in the file with its getter and the text it must return. The ID
// is a number, so it is checked on its own.
TEST(CatalogueRecords, GameRecordReadsEveryField) {
    auto game = Load<CKelvaneApplicationInformation>("gameinfo.txt");
    ASSERT_NE(game, nullptr);
    const struct {
        const char* name;
        const CRefString& value;
        const char* expected;
    } cases[] = {
        {"Game Display Name", game->GetGameDisplayName(), "Marble Drift"},
        {"Application Description Short", game->GetDescriptionShort(), "Roll the marbles home."},
        {"Application Description Medium", game->GetDescriptionMedium(), "Medium text"},
        {"Application Description Long", game->GetDescriptionLong(), "A long text about marbles."},
        {"Bitmap Name", game->GetBitmapName(), "1234L"},
        {"Developer Logo Bitmap Name", game->GetDeveloperLogoBitmapName(), "Logo1234"},
        {"ESRB Bitmap Name", game->GetEsrbBitmapName(), "RatingE"},
        {"Developer Information", game->GetDeveloperInformation(), "Small studio"},
        {"Machine Requirements", game->GetMachineRequirements(), "Any machine"},
        {"Download Size", game->GetDownloadSize(), "12 MB"},
        {"Price", game->GetPrice(), "$9.99"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.value.c_str(), c.expected) << c.name;
    EXPECT_EQ(game->GetApplicationID(), 1234);
}

// A record without a Price line still loads: the missing field reads back as an empty string, and
// the other fields, such as ID 77, are still read.
TEST(CatalogueRecords, AFieldLeftOutReadsBackEmpty) {
    auto game = Load<CKelvaneApplicationInformation>("nopricegameinfo.txt");
    ASSERT_NE(game, nullptr);
    EXPECT_STREQ(game->GetPrice().c_str(), "");
    EXPECT_EQ(game->GetApplicationID(), 77);
}

// The expected values fit a three-entry top list read modulo its length. For example, 3 % 3 = 0
// gives 11, 7 % 3 = 1 gives 22, and 0xFFFFFFFF % 3 = 0 gives 11 again.
TEST(CatalogueRecords, TopAndOtherListsRepeatAndAnEmptyListGivesNoGame) {
    auto list = Load<CKelvaneApplicationList>("applicationlist.txt");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFeaturedApplicationID(), 1234);
    const struct {
        uint32_t index;
        int32_t top;
    } cases[] = {{0, 11}, {2, 33}, {3, 11}, {7, 22}, {0xFFFFFFFFu, 11}};
    for (const auto& c : cases) EXPECT_EQ(list->GetTopApplicationID(c.index), c.top) << c.index;
    // An empty "other" list has count 0, and any index into it answers 0, not an error.
    EXPECT_EQ(list->GetOtherCount(), 0u);
    EXPECT_EQ(list->GetOtherApplicationID(5), 0);
}

TEST(CatalogueRecords, SubsetManagerAndVersionRecords) {
    auto subset = Load<CKelvaneApplicationSubset>("subset.txt");
    ASSERT_NE(subset, nullptr);
    EXPECT_STREQ(subset->GetSubsetDisplayName().c_str(), "Puzzle");
    ASSERT_EQ(subset->GetApplicationCount(), 2u);
    EXPECT_EQ(subset->GetApplicationID(1), 77);
    // Index 2 is past the subset's two IDs, so it answers 0.
    EXPECT_EQ(subset->GetApplicationID(2), 0);

    auto manager = Load<CKelvaneManagerData>("managerinfo.txt");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetManagerInformationVersion(), 4);
    EXPECT_STREQ(manager->GetUrlRoot().c_str(), "http://shop.example/");
    EXPECT_STREQ(manager->GetDownloadFeaturedApplicationAddition().c_str(), "featured-download");
    EXPECT_STREQ(manager->GetKelvaneWebSiteAddition().c_str(), "home");

    auto version = Load<CAssetVersionInfo>("version.txt");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->GetVersionNumber(), 17);
    EXPECT_STREQ(version->GetInfoString().c_str(), "Channel data");
}

}  // namespace

namespace {

// Subsets must come back in the order the file lists them, each with its games in file order. An
// empty subset yields no IDs.
TEST(CatalogueRecords, TheFilterListHoldsItsSubsetsInFileOrder) {
    auto list = Load<CKelvaneApplicationList>("subsetlayout.txt");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetSubsetCount(), 3u);
    const struct {
        uint32_t index;
        const char* name;
        std::vector<int32_t> games;
    } cases[] = {
        {0, "All Games", {7, 3}},
        {1, "Puzzles", {11, 99}},
        {2, "Nothing Yet", {}},
    };
    for (const auto& c : cases) {
        const CKelvaneApplicationSubset* subset = list->GetSubset(c.index);
        ASSERT_NE(subset, nullptr) << c.name;
        EXPECT_STREQ(subset->GetSubsetDisplayName().c_str(), c.name);
        std::vector<int32_t> games;
        for (uint32_t i = 0; i < subset->GetApplicationCount(); ++i) games.push_back(subset->GetApplicationID(i));
        EXPECT_EQ(games, c.games) << c.name;
    }
    // Unlike the top list, the subset index does not wrap: 3 and 0xFFFFFFFF both answer null.
    EXPECT_EQ(list->GetSubset(3), nullptr);
    EXPECT_EQ(list->GetSubset(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(list->GetFeaturedApplicationID(), 3) << "the properties after the filter list still read";
    // Reading the nested subset list must not stop the parser before the layout's later
    // properties.
    EXPECT_EQ(list->GetTopApplicationID(4), 3);
}

// Rendering must write each nested subset with its class name, and the subset list must come
// before the featured ID. A clone must then render to exactly the same text.
TEST(CatalogueRecords, ALayoutWithSubsetsWritesBackWhatItRead) {
    auto list = Load<CKelvaneApplicationList>("subsetlayout.txt");
    ASSERT_NE(list, nullptr);
    std::string text;
    list->RenderText(text, 0);
    EXPECT_NE(text.find("Application Subset=CKelvaneApplicationSubset"), std::string::npos) << text;
    EXPECT_LT(text.find("Application Subset List"), text.find("Featured ApplicationID")) << "declared first";
    // The clone is owned here and freed when the test ends.
    std::unique_ptr<CObject> copy(list->Clone(0, 0xFFFFFFFFu));
    ASSERT_NE(copy, nullptr);
    std::string copied;
    copy->RenderText(copied, 0);
    EXPECT_EQ(copied, text);
}

}  // namespace
