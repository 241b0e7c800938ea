// Placement by mode, parents growing to hold children, and placements kept in the settings file.
#include "ToolkitFixture.h"

#include <cstdio>
#include <fstream>

#include "storefront/core/files/ConfigIni.h"

// The fixture adds nothing, so each test calls MakeScreen itself and builds its own window tree.
class PlacementTest : public ToolkitTest {};

// The parent is 100 by 60 and the reference sits at 30,20 to 50,30, so every expected rect can be
// traced by hand. Mode 2 with x 2 gives 100 - 20 - 2 = 78; mode 6 centres at (100 - 20) / 2 = 40
// and (60 - 10) / 2 = 25; mode 20 ends 5 pixels left of the reference, at 30 - 5 - 20 = 5.
TEST_F(PlacementTest, ModesPlaceRelativeToParentOrReference)
{
    // Font 15 pixels: unit 3; parent spacing x = y = 12.
    struct Case {
        const char* name;
        // Modes 7 to 20 measure from the reference or a sibling; the others measure from the
        // parent's edges or centre.
        int32_t mode;
        bool withReference;
        // -1000 stands for the parent's default spacing of 12 on that axis; mode 9 with y -1000
        // lands at the reference's bottom 30 + 12 = 42.
        int32_t x, y;
        // Bit 1 leaves the parent's size alone, and bit 2 reads x and y as pixels rather than font
        // units of 3, so 2,3 becomes 6,9 without it.
        uint32_t flags;
        Rect expected;
    };
    const Case cases[] = {
        {"1 default spacing", 1, false, -1000, -1000, 1, Rect{12, 12, 32, 22}},
        {"1 offsets in font units", 1, false, 2, 3, 1, Rect{6, 9, 26, 19}},
        {"1 offsets in pixels", 1, false, 2, 3, 3, Rect{2, 3, 22, 13}},
        {"2 top right", 2, false, 2, 1, 3, Rect{78, 1, 98, 11}},
        {"3 top right without inset", 3, false, 0, 0, 3, Rect{80, 0, 100, 10}},
        {"4 bottom right", 4, false, 1, 2, 3, Rect{79, 48, 99, 58}},
        {"6 centred", 6, false, 0, 0, 3, Rect{40, 25, 60, 35}},
        {"7 below reference", 7, true, -1000, 4, 3, Rect{30, 34, 50, 44}},
        {"8 below previous sibling", 8, false, 0, 5, 3, Rect{30, 35, 50, 45}},
        {"9 right-aligned below reference", 9, true, 0, -1000, 3, Rect{30, 42, 50, 52}},
        {"13 right of reference", 13, true, 4, 0, 3, Rect{54, 20, 74, 30}},
        {"15 right of reference, centred", 15, true, 4, 0, 3, Rect{54, 20, 74, 30}},
        {"17 right of reference, bottoms aligned", 17, true, 4, 0, 3, Rect{54, 20, 74, 30}},
        {"20 left of reference", 20, true, 5, 0, 3, Rect{5, 20, 25, 30}},
        {"23 bottom left", 23, false, 1, 1, 3, Rect{1, 49, 21, 59}},
        {"unknown mode leaves it", 40, false, 0, 0, 3, Rect{0, 0, 20, 10}},
    };
    // A fresh screen each case keeps one case's children out of the next; mode 8 depends on the
    // sibling placed before it.
    for (const Case& c : cases) {
        MakeScreen();
        RecordingWindow* parent = AddRecorder(screen.get(), "parent", Rect{0, 0, 100, 60});
        RecordingWindow* reference = AddRecorder(parent, "ref", Rect{30, 20, 50, 30});
        auto* w = new RecordingWindow(parent, "w", nullptr);
        w->SetRect(Rect{0, 0, 20, 10});
        // The reference is added first, so for mode 8 it is the previous sibling: its bottom 30 +
        // 5 gives 35.
        parent->AddChild(w, c.mode, c.withReference ? reference : nullptr, c.x, c.y, c.flags);
        EXPECT_EQ(w->GetRect(), c.expected) << c.name;
        EXPECT_EQ(parent->GetRect(), (Rect{0, 0, 100, 60})) << c.name << ": flag 1 keeps the parent";
        screen.reset();
    }
}

// With flags 0 the parent grows to hold the child plus spacing: 32 + 12 = 44 and 22 + 12 = 34. The
// grandparent then grows the same way around the parent: 44 + 12 = 56 and 34 + 12 = 46.
TEST_F(PlacementTest, TheParentGrowsToHoldWhatIsPlaced)
{
    MakeScreen();
    RecordingWindow* grand = AddRecorder(screen.get(), "grand", Rect{0, 0, 10, 10});
    RecordingWindow* parent = AddRecorder(grand, "parent", Rect{0, 0, 10, 10});
    auto* w = new RecordingWindow(parent, "w", nullptr);
    w->SetRect(Rect{0, 0, 20, 10});
    parent->AddChild(w, 1, nullptr, -1000, -1000, 0);
    EXPECT_EQ(w->GetRect(), (Rect{12, 12, 32, 22}));
    EXPECT_EQ(parent->GetRect(), (Rect{0, 0, 44, 34})) << "right and bottom + spacing 12";
    EXPECT_EQ(grand->GetRect(), (Rect{0, 0, 56, 46})) << "growth climbs the tree";
    auto* tight = new RecordingWindow(parent, "tight", nullptr);
    tight->SetRect(Rect{0, 0, 5, 5});
    // Flags 2 | 4 place the 5 by 5 window at pixel 50,0 and grow the parent to exactly its right
    // edge, 55, with the bottom still 34.
    parent->AddChild(tight, 1, nullptr, 50, 0, 2 | 4);
    EXPECT_EQ(parent->GetRect(), (Rect{0, 0, 55, 34})) << "flag 4: no gap";
}

// With no earlier sibling to stand under, mode 8 falls back to the parent's default spacing, as
// mode 1 does.
TEST_F(PlacementTest, ModeEightAsTheFirstChildActsAsModeOne)
{
    MakeScreen();
    RecordingWindow* parent = AddRecorder(screen.get(), "parent", Rect{0, 0, 100, 60});
    auto* w = new RecordingWindow(parent, "w", nullptr);
    w->SetRect(Rect{0, 0, 20, 10});
    parent->AddChild(w, 8, nullptr, -1000, -1000, 1);
    EXPECT_EQ(w->GetRect(), (Rect{12, 12, 32, 22}));
}

// Mode 22 places at the mouse. At 190,95 a 40 by 30 pop-up would overrun the 200 by 100 screen, so
// it opens with its bottom-right corner at the mouse: 150 to 190 and 65 to 95.
TEST_F(PlacementTest, APopUpAtTheMouseNearTheCornerOpensLeftAndAbove)
{
    MakeScreen(200, 100);
    MoveMouse(190, 95);
    auto* popup = new RecordingWindow(screen.get(), "popup", nullptr);
    popup->SetRect(Rect{0, 0, 40, 30});
    screen->AddChild(popup, 22, nullptr, 0, 0, 3);
    EXPECT_EQ(popup->GetRect(), (Rect{150, 65, 190, 95}));
    EXPECT_EQ(CMouseState::Instance().GetX(), 190) << "no correction, no mouse move";
    // Too big to flip: the parent keeps it inside and the mouse follows the correction.
    MoveMouse(5, 95);
    auto* wide = new RecordingWindow(screen.get(), "wide", nullptr);
    wide->SetRect(Rect{0, 0, 10, 120});
    screen->AddChild(wide, 22, nullptr, 0, 0, 3);
    EXPECT_EQ(wide->GetRect(), (Rect{5, 0, 15, 120}));
    EXPECT_EQ(CMouseState::Instance().GetY(), 0);
}

// LoadPlacement with no section name uses the window's own name, Panel. The values are checked
// only after the delete, so the window's state reaches the settings file by the time it is
// destroyed.
TEST_F(PlacementTest, PlacementRoundTripsThroughTheSettingsFile)
{
    MakeScreen();
    {
        RecordingWindow* w = AddRecorder(screen.get(), "Panel", Rect{10, 20, 60, 50});
        w->LoadPlacement(nullptr, true);
        w->MoveTo(33, 44);
        w->SetSize(70, 40);
        w->SetTransparent(true);
        delete w;
    }
    EXPECT_EQ(GetIniInt(GetConfigIniPath(), "Panel", "Width", -1), 70);
    EXPECT_EQ(GetIniInt(GetConfigIniPath(), "Panel", "Position Y", -1), 44);
    EXPECT_EQ(GetIniInt(GetConfigIniPath(), "Panel", "Show Window", -1), 1);
    EXPECT_EQ(GetIniInt(GetConfigIniPath(), "Panel", "Transparent Window", -1), 1);
    RecordingWindow* again = AddRecorder(screen.get(), "Panel", Rect{0, 0, 10, 10});
    again->LoadPlacement(nullptr, true);
    // The stored position 33,44 and size 70 by 40 give 33 + 70 = 103 and 44 + 40 = 84.
    EXPECT_EQ(again->GetRect(), (Rect{33, 44, 103, 84}));
    EXPECT_TRUE(again->IsTransparent());
    RecordingWindow* sizeless = AddRecorder(screen.get(), "Other", Rect{0, 0, 10, 10});
    // Here the section is named explicitly and the second argument is false, so only the position
    // is read and the width stays 10.
    sizeless->LoadPlacement("Panel", false);
    EXPECT_EQ(sizeless->GetRect().Width(), 10) << "size not loaded";
}

// Two windows read the same section; the second lands on the first and is shifted by 10 on each
// axis, to 50,40.
TEST_F(PlacementTest, WindowsLoadedOntoOneAnotherCascade)
{
    {
        std::ofstream ini("Config.INI");
        ini << "[Note]\nPosition X=40\nPosition Y=30\n";
    }
    MakeScreen();
    RecordingWindow* a = AddRecorder(screen.get(), "Note", Rect{0, 0, 20, 20});
    a->LoadPlacement(nullptr, false);
    RecordingWindow* b = AddRecorder(screen.get(), "Note", Rect{0, 0, 20, 20});
    b->LoadPlacement(nullptr, false);
    EXPECT_EQ(a->GetRect(), (Rect{40, 30, 60, 50}));
    EXPECT_EQ(b->GetRect(), (Rect{50, 40, 70, 60}));
}

// Each case writes its own settings file before the screen is made, and the loaded position is
// then pulled back inside the screen.
TEST_F(PlacementTest, StoredPositionsAreKeptReachable)
{
    struct Case {
        const char* name;
        const char* ini;
        Rect expected;
    };
    const Case cases[] = {
        {"past the right edge", "[W]\nPosition X=500\nPosition Y=10\n", Rect{300, 10, 320, 30}},
        {"left of the left edge", "[W]\nPosition X=-50\nPosition Y=10\n", Rect{0, 10, 20, 30}},
        {"stored size below 1 is ignored", "[W]\nWidth=0\nHeight=5\nPosition X=1\nPosition Y=1\n", Rect{1, 1, 21, 21}},
    };
    for (const Case& c : cases) {
        {
            std::ofstream ini("Config.INI");
            ini << c.ini;
        }
        MakeScreen();
        RecordingWindow* w = AddRecorder(screen.get(), "W", Rect{0, 0, 20, 20});
        w->LoadPlacement(nullptr, true);
        EXPECT_EQ(w->GetRect(), c.expected) << c.name;
        screen.reset();
        // Removing the file keeps one case's stored values from reaching the next.
        std::remove("Config.INI");
    }
}
