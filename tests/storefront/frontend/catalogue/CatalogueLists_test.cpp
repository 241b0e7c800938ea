// The catalogue's resource lists over a fixture data root: the file names each list takes, the
// lookups by game and by record name, and the version numbers they hand to the active identifiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "storefront/core/files/DataRoot.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/object/CActiveIds.h"
#include "storefront/object/CResourceListRegistry.h"

namespace {

// Points the lists at a fixture folder for one test and back at the old root afterwards.
class CatalogueRoot {
public:
    // Saves the current data root first so the destructor can restore it. The new root is set
    // before the lists are made and relocated, so every registered list scans the fixture folder
    // rather than the old one.
    explicit CatalogueRoot(const char* folder) : m_previous(DataRoot()) {
        DataRoot() = (std::string(PELMO_TEST_INPUTS) + "/" + folder).c_str();
        MakeCatalogueLists();
        GetResourceListRegistry().RelocateAll();
    }
    // Restores the saved root and relocates every list again, so later tests do not see this
    // fixture's records.
    ~CatalogueRoot() {
        DataRoot() = m_previous;
        GetResourceListRegistry().RelocateAll();
    }

private:
    CRefString m_previous;
};

// Table-driven check: each list must hold its own number of files, report its title, and be
// registered in the registry under that title. FindIndexByName answers the -1 default when the
// name is missing, so a result of 0 or more means the list was found.
TEST(CatalogueLists, EachListTakesItsOwnFiles) {
    CatalogueRoot root("catalogue_root");
    const struct {
        const char* list;
        CResourceListBase& files;
        const char* title;
        uint32_t count;
    } cases[] = {
        {"games", GetGameInformationFiles(), "Game Information Files", 3},
        {"layouts", GetApplicationListFiles(), "Application List Files", 1},
        {"manager", GetManagerInformationFiles(), "Quenlow Kelvane Manager Information Files", 1},
        {"versions", GetAssetVersionFiles(), "Asset Version Files", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.files.GetCount(), c.count) << c.list;
        CRefString title;
        c.files.GetTitle(title);
        EXPECT_STREQ(title.c_str(), c.title) << c.list;
        EXPECT_GE(GetResourceListRegistry().FindIndexByName(c.title, -1), 0) << c.list;
    }
}

// Marble and Twin both answer the lookup by 1234, and the lookup must pick the record at the lower
// of their two indices. ID 77 must resolve to the record named "Other", and ID 5, which matches no
// record, gives null.
TEST(CatalogueLists, GameLookupTakesTheLowerIndexAndAnswersNoneForUnknownGames) {
    CatalogueRoot root("catalogue_root");
    CGameInformationList& games = GetGameInformationFiles();
    const int32_t marble = games.FindIndexByName("Games/Marble", -1);
    const int32_t twin = games.FindIndexByName("Games/Twin", -1);
    ASSERT_GE(marble, 0);
    ASSERT_GE(twin, 0);
    const CKelvaneApplicationInformation* lower = games.GetRecord(static_cast<uint32_t>(std::min(marble, twin)));
    EXPECT_EQ(FindApplicationInformation(1234), lower);
    const CKelvaneApplicationInformation* other = FindApplicationInformation(77);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(games.IndexOfObject(other), games.FindIndexByName("Other", -1));
    EXPECT_EQ(FindApplicationInformation(5), nullptr);
}

// The featured and top IDs come from the layout, and top index 4 gives 22. An empty "other" list
// answers 0 for any index, and the manager record must be found and report version 4.
TEST(CatalogueLists, MainLayoutAndManagerDataAreFoundByName) {
    CatalogueRoot root("catalogue_root");
    EXPECT_EQ(GetFeaturedApplicationID(), 1234);
    EXPECT_EQ(GetTopApplicationID(4), 22);
    EXPECT_EQ(GetOtherApplicationID(0), 0) << "an empty list names no game";
    ASSERT_NE(GetManagerData(), nullptr);
    EXPECT_EQ(GetManagerData()->GetManagerInformationVersion(), 4);
}

// The folder "catalogue" holds no records, so every lookup answers 0 or null instead of failing.
TEST(CatalogueLists, ADataRootWithoutRecordsAnswersNoGame) {
    CatalogueRoot root("catalogue");
    EXPECT_EQ(GetGameInformationFiles().GetCount(), 0u);
    EXPECT_EQ(FindApplicationInformation(1234), nullptr);
    EXPECT_EQ(GetMainApplicationList(), nullptr);
    EXPECT_EQ(GetFeaturedApplicationID(), 0);
    EXPECT_EQ(GetTopApplicationID(3), 0);
    EXPECT_EQ(GetManagerData(), nullptr);
}

// Fill reads the version records. The Kelvane and channel numbers come from the version records,
// and the application number stays 0 because no record carries that name.
TEST(CatalogueLists, VersionRecordsGiveTheActiveNumbers) {
    CatalogueRoot root("catalogue_root");
    CActiveIds ids;
    ids.Fill(&GetAssetVersionFiles());
    EXPECT_EQ(ids.GetKelvaneId(), 12u);
    EXPECT_EQ(ids.GetChannelId(), 17u);
    EXPECT_EQ(ids.GetApplicationId(), 0u) << "no record named Application";
}

}  // namespace
