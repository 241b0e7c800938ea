// The game's name in the catalogue's texts: a long name is cut with an ellipsis so that the front
// page's title keeps its line above the subtitle and inside the window, and each "Back to" button
// keeps its label inside itself and clear of its neighbours, at every menu size; a short name shows
// whole, laid out as the form has it. Frames drawn go to storefront-review/ in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameFiles.h"
#include "GeneratedLibrary_helpers.h"
#include "api/OmbriskApi.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJStaticText.h"

namespace fs = std::filesystem;
using namespace sfgen_test;

namespace {

// 76 characters each: one with word breaks, one a single unbroken word.
const std::string kSpacedName = "The Extraordinary Voyages of Captain Pelmo Across the Nine Shimmering Seas X";
const std::string kUnbrokenName(76, 'W');

struct MenuSize {
    int32_t w, h;
};
const MenuSize kSizes[] = {{1024, 768}, {800, 600}, {640, 480}};

class ApplicationNameSession : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    // Ends the library's session and leaves its folder (again harmlessly).
    void Stop()
    {
        ReleaseMenuSession();
        CKelvaneState& s = GetKelvaneState();
        s.SetSessionActive(false);
        s.SetInitialised(false);
        library_.reset();
    }

    void Start(const std::string& name)
    {
        library_ = std::make_unique<LibraryFolder>();
        SetDisplayBitDepth(16);
        MakeCatalogueLists();
        library_->MountPacks();
        CKelvaneState& s = GetKelvaneState();
        s.SetInitialised(true);
        s.SetLibVersion(OM_LIB_VERSION);
        s.SetApplication(1, name.c_str(), 9.99f, 1, 1);
        s.SetFirstSetUpPending(true);
    }

    void EndSession()
    {
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
    }

    static std::vector<uint32_t> DrawFrame(const MenuSize& size)
    {
        std::vector<uint32_t> buffer(static_cast<size_t>(size.w) * size.h, 0xDEADBEEFu);
        DrawMenuFrame(buffer.data(), size.w * 4, OM_BUFFER_MODE_32BIT, 0, true, false);
        return buffer;
    }

    static void SaveForReview(const std::vector<uint32_t>& pixels, const MenuSize& size, const std::string& name)
    {
        std::vector<uint8_t> bgra(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            std::memcpy(&bgra[i * 4], &pixels[i], 4);
            bgra[i * 4 + 3] = 255;
        }
        std::unique_ptr<CFrame> frame(
            sfgen::MakeFrame32(bgra, static_cast<uint32_t>(size.w), static_cast<uint32_t>(size.h)));
        const std::string folder = std::string(PELMO_BINARY_DIR) + "/storefront-review/" + std::to_string(size.w) +
                                   "x" + std::to_string(size.h);
        fs::create_directories(folder);
        std::string why;
        EXPECT_TRUE(sfgen::WriteTgaFile(folder + "/" + name + ".tga", *frame, why)) << why;
    }

    static int Grey(const std::vector<uint32_t>& frame, int32_t w, int32_t x, int32_t y)
    {
        const uint32_t p = frame[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        const int b = static_cast<int>(p & 255), g = static_cast<int>((p >> 8) & 255), r = static_cast<int>((p >> 16) & 255);
        return (r * 299 + g * 587 + b * 114) / 1000;
    }

    // Whether a rectangle holds a pixel darker than text's ink threshold.
    static bool HasInk(const std::vector<uint32_t>& frame, int32_t w, const Rect& r)
    {
        for (int32_t y = r.y1; y < r.y2; ++y)
            for (int32_t x = r.x1; x < r.x2; ++x)
                if (Grey(frame, w, x, y) < 90) return true;
        return false;
    }

    // The runs of rows inside a rectangle that hold ink: text lines that touch make one run.
    static size_t InkRuns(const std::vector<uint32_t>& frame, int32_t w, const Rect& r)
    {
        size_t runs = 0;
        bool previous = false;
        for (int32_t y = r.y1; y < r.y2; ++y) {
            bool ink = false;
            for (int32_t x = r.x1; x < r.x2 && !ink; ++x) ink = Grey(frame, w, x, y) < 160;
            runs += ink && !previous ? 1 : 0;
            previous = ink;
        }
        return runs;
    }

    static CJStaticText* Text(CFormWindow* window, const char* page, const char* name)
    {
        auto* pageControl = window->FindControl(CRefString(page));
        auto* control = pageControl ? dynamic_cast<CFormStaticControl*>(pageControl->FindByName(CRefString(name))) : nullptr;
        return control ? control->GetWidget() : nullptr;
    }
    static CJButton* Button(CFormWindow* window, const char* page, const char* name)
    {
        auto* pageControl = window->FindControl(CRefString(page));
        auto* control = pageControl ? dynamic_cast<CFormButtonControl*>(pageControl->FindByName(CRefString(name))) : nullptr;
        return control ? control->GetWidget() : nullptr;
    }

    // A button's label fits between its side borders.
    static void ExpectLabelInside(const CJButton* button, const std::string& where)
    {
        const int32_t label = FontMeasureTextWidth(button->GetFont(), button->GetTextString());
        EXPECT_LE(label + 2 * button->GetControlSpacing() + 2, button->GetWidth())
            << where << ": \"" << button->GetTextString().c_str() << "\"";
    }

    static void ExpectInside(const Rect& inner, const Rect& outer, const std::string& where)
    {
        EXPECT_GE(inner.x1, outer.x1) << where;
        EXPECT_LE(inner.x2, outer.x2) << where;
        EXPECT_GE(inner.y1, outer.y1) << where;
        EXPECT_LE(inner.y2, outer.y2) << where;
    }

    std::unique_ptr<LibraryFolder> library_;
};

class LongApplicationName : public ApplicationNameSession, public ::testing::WithParamInterface<std::string> {};

TEST_P(LongApplicationName, IsCutToTheRoomOfEveryTextThatShowsIt)
{
    const std::string name = GetParam();
    ASSERT_EQ(name.size(), 76u);
    Start(name);
    const std::string kind = name.find(' ') != std::string::npos ? "spaced" : "unbroken";
    for (const MenuSize& size : kSizes) {
        const std::string at = kind + " name at " + std::to_string(size.w);
        const Rect screen{0, 0, size.w, size.h};
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr);

        // The front page: the title on its one line, whole words kept, above the subtitle.
        std::vector<uint32_t> frame = DrawFrame(size);
        SaveForReview(frame, size, "Front Page, long " + kind + " name");
        CJStaticText* title = Text(window, "Front Page", "Page Title");
        CJStaticText* subtitle = Text(window, "Front Page", "Page Subtitle");
        ASSERT_TRUE(title && subtitle) << at;
        const std::string shown = title->GetTextString().c_str();
        EXPECT_EQ(shown.find('\n'), std::string::npos) << at << ": " << shown;
        EXPECT_EQ(title->GetHeight(), FontLineHeight(title->GetFont()) + 2 * title->GetControlSpacing() + 2) << at;
        EXPECT_EQ(shown.rfind("More Games for ", 0), 0u) << at << ": " << shown;
        EXPECT_NE(shown.find("... Players"), std::string::npos) << at << ": " << shown;
        ExpectInside(title->GetScreenRect(), screen, "title, " + at);
        // (The two labels' boxes overlap by design; their lines of ink stand apart.)
        const Rect heading{title->GetScreenRect().x1, title->GetScreenRect().y1, size.w, subtitle->GetScreenRect().y2};
        EXPECT_EQ(InkRuns(frame, size.w, heading), 2u) << at;

        // The way back: its label inside it, the button clear of the footer's next button, no ink
        // spilled between the two.
        CJButton* back = Button(window, "Front Page", "Return To Game Button");
        CJButton* about = Button(window, "Front Page", "Service Site Button");
        ASSERT_TRUE(back && about) << at;
        EXPECT_NE(std::string(back->GetTextString().c_str()).find("..."), std::string::npos) << at;
        ExpectLabelInside(back, "Back, " + at);
        ExpectInside(back->GetScreenRect(), screen, "Back, " + at);
        const Rect& b = back->GetScreenRect();
        const Rect& a = about->GetScreenRect();
        EXPECT_LT(a.x2, b.x1) << at;
        if (a.x2 + 1 < b.x1 - 1) {
            EXPECT_FALSE(HasInk(frame, size.w, Rect{a.x2 + 1, b.y1, b.x1 - 1, b.y2})) << at;
        }

        // The two update pages that name the game: message and the way back (where every page has
        // it) inside the page, apart.
        for (const char* page : {"PerformingKelvaneUpdate", "PerformingKelvaneUpdateFullScreen"}) {
            window->SwitchToPage(CRefString(page));
            frame = DrawFrame(size);
            SaveForReview(frame, size, std::string(page) + ", long " + kind + " name");
            const std::string where = std::string(page) + ", " + at;
            CJStaticText* message = Text(window, page, "Message");
            CJButton* button = Button(window, page, "Return To Game Button");
            ASSERT_TRUE(message && button) << where;
            const Rect area = message->GetParent()->GetScreenRect();
            ExpectInside(message->GetScreenRect(), area, "message, " + where);
            ExpectInside(button->GetScreenRect(), area, "button, " + where);
            EXPECT_LE(message->GetScreenRect().y2, button->GetScreenRect().y1) << where;
            ExpectLabelInside(button, "button, " + where);
        }
        EndSession();
    }
}

INSTANTIATE_TEST_SUITE_P(SpacedAndUnbroken, LongApplicationName, ::testing::Values(kSpacedName, kUnbrokenName),
                         [](const auto& info) { return info.index == 0 ? std::string("Spaced") : std::string("Unbroken"); });

TEST_F(ApplicationNameSession, AShortNameShowsWholeWhereTheFormPutsIt)
{
    // The game's own name, and a shorter one.
    for (const std::string name : {"Pelmo Glorpers", "Pelmo"}) {
        Start(name);
        for (const MenuSize& size : kSizes) {
            const std::string at = name + " at " + std::to_string(size.w);
            BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
            CFormWindow* window = GetFormWindow();
            ASSERT_NE(window, nullptr);
            SaveForReview(DrawFrame(size), size, "Front Page, " + name);
            CJStaticText* title = Text(window, "Front Page", "Page Title");
            CJButton* back = Button(window, "Front Page", "Return To Game Button");
            ASSERT_TRUE(title && back) << at;
            EXPECT_EQ(std::string(title->GetTextString().c_str()), "More Games for " + name + " Players") << at;
            EXPECT_EQ(std::string(back->GetTextString().c_str()), "Back to " + name) << at;
            // The title keeps its natural width at its design place; the button its design width, or
            // its label's where that needs more, at its right-anchored place.
            const int32_t s = title->GetControlSpacing();
            EXPECT_EQ(title->GetWidth(), FontTextWidth(title->GetFont(), title->GetTextString()) + 2 * s) << at;
            EXPECT_EQ(title->GetScreenRect().x1, 96 * size.w / 1024) << at;
            const int32_t label =
                FontMeasureTextWidth(back->GetFont(), back->GetTextString()) + 2 * back->GetControlSpacing() + 2;
            EXPECT_EQ(back->GetWidth(), std::max(label, static_cast<int32_t>(220.0 * size.w / 1024))) << at;
            EXPECT_EQ(back->GetScreenRect().x2, 976 * size.w / 1024) << at;
            EndSession();
        }
        Stop();
    }
}

}  // namespace
