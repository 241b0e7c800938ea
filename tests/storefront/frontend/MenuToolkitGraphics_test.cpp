// The menu's toolkit graphics: pictures named without a library come from the library's frame
// library, and a name it lacks gives its first frame where forms ask for that.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "storefront/frontend/MenuToolkitGraphics.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace fs = std::filesystem;

namespace {

class MenuToolkitGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<MenuLibraryFolder>(fs::current_path() / "scratch" / "MenuToolkitGraphics",
                                                      PELMO_TEST_INPUTS "/menu_library", PELMO_TEXT_FACE);
        // A second picture that sorts before the fixture's background, so that it is the first entry.
        fs::copy_file("Resources/Referral_Background.tga", "Resources/Aardvark.tga");
        fs::copy_file("Cache/Resources/Referral_Background.Frame", "Cache/Resources/Aardvark.Frame");
        GetFrameLibrary().SetLocation(nullptr, "Resources", 0);
        UseMenuToolkitGraphics();
    }
    void TearDown() override {
        DropMenuToolkitGraphics();
        folder_.reset();
        GetFrameLibrary().SetLocation(nullptr, "Resources", 0);
    }

    std::unique_ptr<MenuLibraryFolder> folder_;
};

}  // namespace

TEST_F(MenuToolkitGraphicsTest, NamesTheLibraryLacksGiveItsFirstFrameOnlyWhenAskedSo) {
    CFrameLibrary& frames = GetFrameLibrary();
    ASSERT_EQ(frames.GetCount(), 2u);
    CFrameInterface* first = frames.GetFrameByName("Aardvark");
    CFrameInterface* background = frames.GetFrameByName("Referral_Background");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(first, background);

    CFrameLibrary empty;
    fs::create_directories("Empty");
    empty.SetLocation(nullptr, "Empty", 0);

    ToolkitGraphics& graphics = GetToolkitGraphics();
    struct Case {
        const char* name;
        CFrameInterface* answer;
        CFrameInterface* expected;
    };
    const Case cases[] = {
        {"a known name", graphics.LibraryFrame(nullptr, "Referral_Background"), background},
        {"a lacking name, plain lookup", graphics.LibraryFrame(nullptr, "Absent"), nullptr},
        {"a known name, with the fallback", graphics.LibraryFrameOrFirst(nullptr, "Referral_Background"), background},
        {"names match without case", graphics.LibraryFrameOrFirst(nullptr, "referral_background"), background},
        {"a lacking name, with the fallback", graphics.LibraryFrameOrFirst(nullptr, "Absent"), first},
        {"an empty name, with the fallback", graphics.LibraryFrameOrFirst(nullptr, ""), first},
        {"a library named outright", graphics.LibraryFrameOrFirst(&frames, "Absent"), first},
        {"an empty library", graphics.LibraryFrameOrFirst(&empty, "Absent"), nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.name;

    // Outside a menu the toolkit's own answer stands: it knows no library for an unnamed one.
    DropMenuToolkitGraphics();
    EXPECT_EQ(GetToolkitGraphics().LibraryFrameOrFirst(nullptr, "Absent"), nullptr);
}
