// Every name the library looks up resolves in the generated data, found and loaded through the
// library's own lists and loaders, in a copy of the library folder laid out as the run folder holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GeneratedLibrary_helpers.h"
#include "ObjectFiles.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/frontend/CNameValueStore.h"
#include "storefront/frontend/SetupValues.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Font/CFont.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Library/CSequenceList.h"
#include "storefront/object/CActiveIds.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/toolkit/theme/CSkinManager.h"
#include "storefront/toolkit/theme/CSkinTheme.h"

namespace fs = std::filesystem;
using namespace sfgen_test;

namespace {

// The frames the front end, the toolkit and the forms ask the frame library for by name.
const char* const kNamedFrames[] = {
    "Referral_Background", "Main_Radio_Normal",      "Main_Radio_Pressed",         "Window Texture",
    "Window Title Tile",   "Inactive Window Texture", "Inactive Window Title Tile", "!None",
    "Folder Closed Icon",  "Folder Open Icon",        "File Icon",
};

// Finds and loads a frame through the frame library, at the display depth: its entry comes from
// the TGA in "Resources", its picture from the compiled file under "Cache", built from the sheet on
// first use.
bool LoadsAsLibraryFrame(const std::string& name, uint32_t& width, uint32_t& height)
{
    CFrame* frame = GetFrameLibrary().GetFrameByName(name.c_str());
    if (frame == nullptr) return false;
    width = frame->GetWidth();
    height = frame->GetHeight();
    return frame->GetBitsPerPixel() == 16 && fs::exists("Cache/Resources/" + name + ".frm16");
}

// Points the frame library at the library folder's "Resources", as the first menu session does.
void LocateFrames() { GetFrameLibrary().SetLocation("Frames", "Resources", 0); }

}  // namespace

TEST(GeneratedLibraryLookups, FontsAndTheirFacesResolve)
{
    LibraryFolder library;
    ScanFontFiles();
    CFontLibrary& fonts = GetFontLibrary();
    fonts.SetLocation("Fonts", "Resources", 0);
    for (const char* name : {"Kelvane Main 1024", "Kelvane Small 1024", "Kelvane Title 1024"}) {
        CFont* font = fonts.GetFontByName(name);
        ASSERT_NE(font, nullptr) << name;
        // A height comes only from a face that opened and rendered its "A".
        EXPECT_GT(font->GetHeight(), 8u) << name;
    }
    EXPECT_GE(GetFontFileList().FindIndexByName("!default.ttf", -1), 0);
    // Headings stand out: the title face is larger than the main one, which is larger than the small one.
    EXPECT_GT(fonts.GetFontByName("Kelvane Title 1024")->GetHeight(), fonts.GetFontByName("Kelvane Main 1024")->GetHeight());
    EXPECT_GT(fonts.GetFontByName("Kelvane Main 1024")->GetHeight(), fonts.GetFontByName("Kelvane Small 1024")->GetHeight());
}

TEST(GeneratedLibraryLookups, SkinsResolve)
{
    LibraryFolder library;
    // Skins name their fonts in the font library, as the first menu session lays it out.
    GetFontLibrary().SetLocation("Fonts", "Resources", 0);
    CSkinManager& skins = GetSkinManager();
    skins.SetLocation("Skin Themes", "Resources", 0);
    for (const char* name : {"Plain", "Main_Regular_Font", "Main_Title_Font", "Main_Small_Font", "Glass"}) {
        const int32_t index = skins.FindIndexByName(name, -1);
        ASSERT_GE(index, 0) << name;
        EXPECT_NE(skins.GetAt(static_cast<uint32_t>(index)), nullptr) << name;
    }
}

TEST(GeneratedLibraryLookups, NamedFramesLoadAtTheDisplayDepth)
{
    LibraryFolder library;
    SetDisplayBitDepth(16);
    LocateFrames();
    for (const char* name : kNamedFrames) {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(LoadsAsLibraryFrame(name, width, height)) << name;
        if (std::string(name) == "Referral_Background") {
            EXPECT_EQ(width, 1024u);
            EXPECT_EQ(height, 768u);
        }
        if (std::string(name).find(" Icon") != std::string::npos) {
            // One icon column serves every row: the three are of one size, no taller than a row.
            EXPECT_EQ(width, 16u) << name;
            EXPECT_EQ(height, 16u) << name;
        }
        if (std::string(name).find("Window") != std::string::npos) {
            EXPECT_EQ(width & (width - 1), 0u) << name << " tiles: its sides are powers of two";
            EXPECT_EQ(height & (height - 1), 0u) << name;
        }
    }
}

TEST(GeneratedLibraryLookups, CatalogueRecordsAndTheirPicturesResolve)
{
    LibraryFolder library;
    SetDisplayBitDepth(16);
    LocateFrames();
    MakeCatalogueLists();
    library.MountPacks();
    CGameInformationList& games = GetGameInformationFiles();
    ASSERT_EQ(games.GetCount(), 12u);
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < games.GetCount(); ++i) {
        const CKelvaneApplicationInformation* game = games.GetRecord(i);
        ASSERT_NE(game, nullptr) << i;
        const std::string name = game->GetGameDisplayName().c_str();
        EXPECT_TRUE(ids.insert(game->GetApplicationID()).second) << name << " shares its ApplicationID";
        EXPECT_EQ(std::string(game->GetBitmapName().c_str()), std::to_string(game->GetApplicationID()) + "L") << name;
        for (const CRefString* picture :
             {&game->GetBitmapName(), &game->GetDeveloperLogoBitmapName(), &game->GetEsrbBitmapName()}) {
            uint32_t w = 0, h = 0;
            EXPECT_TRUE(LoadsAsLibraryFrame(picture->c_str(), w, h)) << name << ": " << picture->c_str();
        }
        for (const CRefString* text : {&game->GetDescriptionShort(), &game->GetDescriptionMedium(), &game->GetDescriptionLong(),
                                       &game->GetDeveloperInformation(), &game->GetMachineRequirements(),
                                       &game->GetDownloadSize(), &game->GetPrice()})
            EXPECT_FALSE(text->IsEmpty()) << name;
    }
    ASSERT_NE(GetMainApplicationList(), nullptr);
    EXPECT_NE(FindApplicationInformation(GetFeaturedApplicationID()), nullptr);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_NE(FindApplicationInformation(GetTopApplicationID(i)), nullptr) << "top " << i;
    for (uint32_t i = 0; i < 5; ++i) EXPECT_NE(FindApplicationInformation(GetOtherApplicationID(i)), nullptr) << "other " << i;
    EXPECT_EQ(GetMainApplicationList()->GetTopCount(), 10u);
    EXPECT_EQ(GetMainApplicationList()->GetOtherCount(), 5u);
    const CKelvaneManagerData* manager = GetManagerData();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(std::string(manager->GetUrlRoot().c_str()).rfind("http://127.0.0.1:", 0), 0u) << "a local test endpoint";
    // The filters: every game in the first, each game in one more, every listed game in the catalogue.
    const CKelvaneApplicationList* main = GetMainApplicationList();
    ASSERT_EQ(main->GetSubsetCount(), 5u);
    std::map<int32_t, int> filtersOf;
    for (uint32_t i = 0; i < main->GetSubsetCount(); ++i) {
        const CKelvaneApplicationSubset* subset = main->GetSubset(i);
        ASSERT_NE(subset, nullptr) << i;
        EXPECT_FALSE(subset->GetSubsetDisplayName().IsEmpty()) << i;
        EXPECT_GT(subset->GetApplicationCount(), 0u) << subset->GetSubsetDisplayName().c_str();
        for (uint32_t g = 0; g < subset->GetApplicationCount(); ++g) {
            EXPECT_NE(FindApplicationInformation(subset->GetApplicationID(g)), nullptr)
                << subset->GetSubsetDisplayName().c_str() << " " << subset->GetApplicationID(g);
            ++filtersOf[subset->GetApplicationID(g)];
        }
    }
    EXPECT_STREQ(main->GetSubset(0)->GetSubsetDisplayName().c_str(), "All Games");
    EXPECT_EQ(main->GetSubset(0)->GetApplicationCount(), 12u);
    for (int32_t id : ids) EXPECT_EQ(filtersOf[id], 2) << id;
}

TEST(GeneratedLibraryLookups, VersionRecordsComeFromTheFolderAndThePacks)
{
    LibraryFolder library;
    MakeCatalogueLists();
    library.MountPacks();
    CActiveIds::SetVersionList(&GetAssetVersionFiles());
    EXPECT_EQ(CActiveIds::Instance().GetKelvaneId(), 1u);
    EXPECT_EQ(CActiveIds::Instance().GetChannelId(), 1u);
    EXPECT_EQ(CActiveIds::Instance().GetApplicationId(), 1u);
    CActiveIds::SetVersionList(nullptr);
}

TEST(GeneratedLibraryLookups, SettingsTakeTheGameOverTheChannelOverTheService)
{
    LibraryFolder library;
    setupvalues::GetNameValueListFiles();
    library.MountPacks();
    for (const char* list : {"Kelvane", "Channel", "Application"})
        EXPECT_NE(setupvalues::FindNameValueList(list), nullptr) << list;
    CNameValueStore store;
    store.Build(&setupvalues::FindNameValueList);
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"ServiceName", "Kelvane"},    // the service's alone
        {"ChannelName", "Pelmo Direct"},  // the channel's over the service's
        {"RetrySeconds", "45"},        // the game's over the service's
        {"retryseconds", "45"},        // names match without regard to case
        {"ApplicationTitle", "Pelmo"}, // the game's alone
        {"MenuFadeSeconds", "0.25"},
    };
    for (const auto& c : cases) {
        CRefString value;
        ASSERT_TRUE(store.Find(c.name, value)) << c.name;
        EXPECT_STREQ(value.c_str(), c.value) << c.name;
    }
}

TEST(GeneratedLibraryLookups, CursorSequencesPlayFromTheirHotSpots)
{
    LibraryFolder library;
    SetDisplayBitDepth(16);
    CSequenceList& sequences = GetSequenceList();
    sequences.SetLocation("Sequences", "Resources", 0);
    // The front end ends the process on two files of one name anywhere below "Resources".
    sequences.CheckDuplicateNames();
    const struct {
        const char* name;
        uint32_t frames;
        float framesPerSecond;
        int32_t x, y;  // the frames' position: minus the hot spot
    } cases[] = {
        {"MousePointer", 8, 8.0f, -1, -1},
        {"MouseText", 2, 2.0f, -6, -11},
        {"MouseFinger", 4, 6.0f, -8, -1},
    };
    for (const auto& c : cases) {
        const int32_t index = sequences.FindIndexByName(CRefString(c.name), -1);
        ASSERT_GE(index, 0) << c.name;
        CSequence* sequence = sequences.GetSequence(static_cast<uint32_t>(index));
        ASSERT_NE(sequence, nullptr) << c.name;
        ASSERT_EQ(sequence->GetFrameCount(), c.frames) << c.name;
        EXPECT_EQ(sequence->GetFramesPerSecond(), c.framesPerSecond) << c.name;
        for (uint32_t i = 0; i < c.frames; ++i) {
            const CFrame* frame = sequence->GetFrame(i);
            ASSERT_NE(frame, nullptr) << c.name << " " << i;
            EXPECT_EQ(frame->GetBitsPerPixel(), 16u) << c.name << " " << i;
            EXPECT_EQ(frame->GetX(), c.x) << c.name << " " << i;
            EXPECT_EQ(frame->GetY(), c.y) << c.name << " " << i;
        }
        // Written on a worker: the frame that loaded it does not wait for the disk.
        WaitForCacheFileWrites();
        EXPECT_TRUE(fs::exists(std::string("Cache/Resources/") + c.name + ".seq16")) << c.name << " compiled on first load";
    }
}
