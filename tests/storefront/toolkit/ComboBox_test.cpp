// Combo and choice boxes: the drop-down's height and place, and what closing keeps.
#include "ToolkitFixture.h"

#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJComboBox.h"

namespace {

// Flat item source: the root handle -1 has m_count children, child index j is handle j, and the
// text is "item" plus the handle as three digits. Any other handle has no children, so the tree is
// one level deep.
class CountSource : public CItemTreeSource {
public:
    explicit CountSource(int32_t count) : m_count(count) {}
    ItemHandle GetRoot() const override { return -1; }
    ItemHandle GetParent(ItemHandle) const override { return -1; }
    void GetText(CRefString& out, ItemHandle h) const override { out.Format("item %03d", static_cast<int>(h)); }
    uint32_t GetChildCount(ItemHandle h) const override { return h == -1 ? static_cast<uint32_t>(m_count) : 0; }
    // The child index is returned as the handle, so row j of the list is item j and tests can
    // compare GetCurrentItem with row numbers.
    ItemHandle GetChild(ItemHandle, uint32_t j) const override { return static_cast<ItemHandle>(j); }

private:
    int32_t m_count;
};

}  // namespace

class ComboBoxTest : public ToolkitTest {
public:
    // Builds a combo box on the fixture's screen, puts it at (x, y) and adds it with kPlaceNoGrow.
    // The source is not copied here, so it must stay alive while the combo can still read from it.
    CJComboBox* AddCombo(CItemTreeSource* source, int32_t x, int32_t y)
    {
        auto* combo = new CJComboBox(screen.get(), 40);
        combo->SetItemSource(source, nullptr);
        combo->MoveTo(x, y);
        screen->AddChild(combo, 0, nullptr, 0, 0, kPlaceNoGrow);
        return combo;
    }
};

TEST_F(ComboBoxTest, TheListShowsAtMostTwentyRows)
{
    struct Case {
        int32_t items;
        int32_t rows;
    };
    // With 50 items the list is capped at 20 rows. With 3 items all 3 show, so the cap only limits
    // and never pads.
    const Case cases[] = {{50, 20}, {3, 3}};
    for (const Case& c : cases) {
        MakeScreen(320, 600);
        CountSource source(c.items);
        CJComboBox* combo = AddCombo(&source, 10, 10);
        combo->Open();
        ASSERT_TRUE(combo->IsOpen());
        EXPECT_EQ(combo->GetList()->GetVisibleRows(), c.rows) << c.items << " items";
        // The open list must be the screen's first child, which is the front one, so it draws over
        // and gets input before the windows it covers.
        EXPECT_EQ(screen->GetFirstChild(), combo->GetList()) << "in front on the screen";
        combo->Close(true);
        Tick();
        // The screen is dropped inside the loop so the combo goes while this case's stack source
        // still exists; the next case builds a fresh screen.
        screen.reset();
    }
}

TEST_F(ComboBoxTest, NearTheBottomTheListOpensAbove)
{
    MakeScreen(320, 240);
    CountSource source(5);
    // At y = 200 on a 240-high screen, five rows have too little room below the field. So the list
    // opens upward, with its bottom edge on the combo's top edge.
    CJComboBox* combo = AddCombo(&source, 10, 200);
    combo->Open();
    ASSERT_TRUE(combo->IsOpen());
    EXPECT_EQ(combo->GetList()->GetScreenRect().y2, combo->GetScreenRect().y1);
}

TEST_F(ComboBoxTest, EscapeRestoresTheItemFromBeforeOpening)
{
    MakeScreen(320, 600);
    CountSource source(10);
    CJComboBox* combo = AddCombo(&source, 10, 10);
    // Starting from item 4, two Down presses move the field to 6 while the list is open. Escape
    // must then put it back to 4.
    combo->SetSelection(4, true);
    combo->Open();
    CJDropDownList* list = combo->GetList();
    list->OnKeyDown(kKeyDown);
    list->OnKeyDown(kKeyDown);
    EXPECT_EQ(combo->GetCurrentItem(), 6) << "the field follows the list";
    list->OnKeyDown(kKeyEscape);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetCurrentItem(), 4);
    Tick();
    // Enter keeps the choice.
    combo->Open();
    // After reopening on 4, one Down and then Enter leave 5, so Enter keeps what the list shows.
    combo->GetList()->OnKeyDown(kKeyDown);
    combo->GetList()->OnKeyDown(kKeyEnter);
    EXPECT_EQ(combo->GetCurrentItem(), 5);
    Tick();
}

TEST_F(ComboBoxTest, AClickOutsideClosesWithoutKeeping)
{
    MakeScreen(320, 600);
    CountSource source(10);
    CJComboBox* combo = AddCombo(&source, 10, 10);
    combo->SetSelection(2, true);
    combo->Open();
    combo->GetList()->OnKeyDown(kKeyDown);
    // (300, 590) lies far from the combo at (10, 10) and from its list, so the press lands outside
    // both. Down had moved the field to 3, but closing this way brings back 2.
    MoveMouse(300, 590);
    Tick();
    PressButton(0);
    Tick();
    ReleaseButton(0);
    Tick();
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetCurrentItem(), 2);
}

TEST_F(ComboBoxTest, AChoiceBoxOpensOnAClickOnItsField)
{
    MakeScreen(320, 600);
    CountSource source(5);
    // A choice box is built by hand rather than through AddCombo so the test can reach its field.
    // The press goes two pixels inside the field's top-left corner.
    auto* choice = new CJChoiceBox(screen.get(), 40);
    choice->SetItemSource(&source, nullptr);
    choice->MoveTo(10, 10);
    screen->AddChild(choice, 0, nullptr, 0, 0, kPlaceNoGrow);
    const Rect field = choice->GetField()->GetScreenRect();
    MoveMouse(field.x1 + 2, field.y1 + 2);
    Tick();
    PressButton(0);
    Tick();
    // Checked between press and release, so opening must happen on the press and not wait for the
    // release.
    EXPECT_TRUE(choice->IsOpen());
    ReleaseButton(0);
    Tick();
}
