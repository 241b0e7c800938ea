// The form window's pages: switching, modal pages, going back, closing, the Escape key, and loads
// that fail or that replace the form whose action is running.
#include <gtest/gtest.h>

#include <string>

#include "FormsFixture.h"
#include "TestActions.h"
#include "storefront/forms/CForm.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

namespace {

// Each test starts on the "pages" form with "First" as the current page and an empty log. The
// "First:enter" that the load records is cleared, so a test's log holds only what its own calls
// ran.
class PagesTest : public FormsTest {
public:
    void SetUp() override {
        FormsTest::SetUp();
        // This touches the test action's class info before the form file is read, as
        // ReadActionFile does before it creates objects.
        CTestAnswerAction::GetStaticClassInfo();
        PutFixture("pages.guiform.txt", "Kelvane/pages.guiform.txt");
        MakeFormWindow();
        ASSERT_TRUE(window->LoadForm("pages", "First"));
        CTestAnswerAction::Log().clear();
    }
    // A null page reads as "-", so State() gives strings such as "First/-/-".
    std::string Page(CFormFrameControl* page) const { return page ? page->GetControlName().c_str() : "-"; }
    // current/previous/modal
    std::string State() const {
        // For example, "Second/First/-" means Second is current, First is previous and no modal
        // page is up.
        return Page(window->GetCurrentPage()) + "/" + Page(window->GetPreviousPage()) + "/" +
               Page(window->GetModalPage());
    }
    // Whether the page's frame window stands in the form window now.
    bool Shown(const char* name) const {
        // An unknown name or a page with no widget counts as not shown. A built widget counts only
        // while it is a direct child of the form window.
        auto* page = window->FindControlAs<CFormFrameControl>(name);
        if (!page || !page->GetWidget()) return false;
        // This walks only the form window's direct children, front to back.
        for (CJWindow* w = window->GetFirstChild(); w; w = w->GetNextSibling())
            if (w == page->GetWidget()) return true;
        return false;
    }
};

}  // namespace

TEST_F(PagesTest, LoadingShowsTheNamedPageAndRunsItsEnterAction) {
    EXPECT_EQ(State(), "First/-/-");
    EXPECT_TRUE(Shown("First"));
    EXPECT_FALSE(Shown("Second"));
}

TEST_F(PagesTest, NamesThatAreNoPagesShowTheFirstTopLevelControl) {
    // None of these names is a page. Each one falls back to First, and Second becomes the previous
    // page.
    for (const char* name : {"", "No Such Page", "Not A Page", "First Label"}) {
        // Each round moves to Second first, so the fallback to First is a real switch that logs
        // Second's exit and First's enter.
        window->SwitchToPage("Second");
        CTestAnswerAction::Log().clear();
        window->SwitchToPage(name);
        EXPECT_EQ(State(), "First/Second/-") << "'" << name << "'";
        EXPECT_EQ(JoinedLog(), "Second:exit First:enter") << "'" << name << "'";
    }
}

TEST_F(PagesTest, SwitchingToTheCurrentPageRunsOnlyItsEnterAction) {
    window->SwitchToPage("Second");
    CJWindow* widget = CurrentPageWidget();
    CTestAnswerAction::Log().clear();
    // The lowercase "second" still finds Second. The previous page stays First, and only the enter
    // action runs again.
    window->SwitchToPage("second");
    EXPECT_EQ(JoinedLog(), "Second:enter");
    EXPECT_EQ(State(), "Second/First/-");
    EXPECT_EQ(CurrentPageWidget(), widget) << "not rebuilt";
}

TEST_F(PagesTest, AModalPageStandsOverTheCurrentPageUntilAnOrdinaryPageReplacesIt) {
    // Opening a modal page leaves the current and previous pages as they were. Only the modal
    // page's enter action runs.
    window->SwitchToPage("Dialog");
    EXPECT_EQ(JoinedLog(), "Dialog:enter") << "the current page's actions stay silent";
    EXPECT_EQ(State(), "First/-/Dialog");
    EXPECT_TRUE(Shown("First"));
    EXPECT_TRUE(Shown("Dialog"));
    auto* dialog = window->FindControlAs<CFormFrameControl>("Dialog");
    // The first child is the front-most window.
    EXPECT_EQ(window->GetFirstChild(), dialog->GetWidget()) << "in front";
    EXPECT_TRUE(dialog->GetWidget()->IsModal());

    window->SwitchToPage("Alert");
    // The log was not cleared after Dialog opened, so its earlier enter action leads the line.
    EXPECT_EQ(JoinedLog(), "Dialog:enter Dialog:exit Alert:enter") << "one modal page replaces another";
    CTestAnswerAction::Log().clear();
    // An ordinary page ends both the modal page and the page beneath it, in that order, before the
    // new page enters. The page that was beneath becomes the previous page.
    window->SwitchToPage("Second");
    EXPECT_EQ(JoinedLog(), "Alert:exit First:exit Second:enter");
    EXPECT_EQ(State(), "Second/First/-");
}

TEST_F(PagesTest, GoingBackTwiceReturnsToTheStart) {
    window->SwitchToPage("Second");
    // Going back swaps the current and previous pages, so a second step returns to the first
    // arrangement.
    window->BackToPreviousPage();
    EXPECT_EQ(State(), "First/Second/-");
    window->BackToPreviousPage();
    EXPECT_EQ(State(), "Second/First/-");
}

TEST_F(PagesTest, GoingBackFromAModalPageClosesItAndReentersTheCurrentPage) {
    window->SwitchToPage("Dialog");
    CTestAnswerAction::Log().clear();
    // Going back from a modal page keeps the previous page as it was. The page beneath reruns its
    // enter action instead.
    window->BackToPreviousPage();
    EXPECT_EQ(JoinedLog(), "Dialog:exit First:enter");
    EXPECT_EQ(State(), "First/-/-");
    // The closed dialog is checked only after a Tick.
    Tick();
    EXPECT_FALSE(Shown("Dialog"));
}

TEST_F(PagesTest, GoingBackFromAModalPageWithNoCurrentPageClosesIt) {
    // This leaves no current page beneath the dialog, so no enter action follows its exit.
    window->ClosePages();
    window->SwitchToPage("Dialog");
    CTestAnswerAction::Log().clear();
    window->BackToPreviousPage();
    EXPECT_EQ(JoinedLog(), "Dialog:exit");
    EXPECT_EQ(State(), "-/-/-");
}

TEST_F(PagesTest, ClosingRunsTheModalThenTheCurrentExitAction) {
    window->SwitchToPage("Second");
    window->SwitchToPage("Dialog");
    CTestAnswerAction::Log().clear();
    // The modal page's exit runs before the ordinary page's exit, and all three slots become
    // empty.
    window->ClosePages();
    EXPECT_EQ(JoinedLog(), "Dialog:exit Second:exit");
    EXPECT_EQ(State(), "-/-/-");
    Tick();
    // The widgets are checked after a Tick, and the form object itself stays.
    EXPECT_EQ(window->GetFirstChild(), nullptr) << "every page's widgets are gone";
    EXPECT_NE(window->GetForm(), nullptr) << "the form stays loaded";
}

TEST_F(PagesTest, EscapeIsAlwaysConsumedAndRunsTheCurrentPagesAction) {
    struct Case {
        const char* name;
        const char* page;
        bool modalToo;
        const char* ran;
    };
    const Case cases[] = {
        {"no page", nullptr, false, ""},
        {"page without escape action", "Plain", false, ""},
        {"ordinary page", "Second", false, "Second:escape"},
        {"the ordinary page's action also under a modal page", "Second", true, "Second:escape"},
    };
    for (const Case& c : cases) {
        // Each case starts from closed pages so no earlier case's pages linger.
        window->ClosePages();
        if (c.page) window->SwitchToPage(c.page);
        // Under a modal page, the Escape action that runs is the ordinary page's.
        if (c.modalToo) window->SwitchToPage("Dialog");
        CTestAnswerAction::Log().clear();
        // 27 is the Escape key code. The window reports it handled even when no page or no Escape
        // action exists.
        EXPECT_TRUE(window->OnKeyDown(27)) << c.name;
        EXPECT_EQ(JoinedLog(), c.ran) << c.name;
    }
}

TEST_F(FormsTest, ALoadThatFailsLeavesTheShownPages) {
    CTestAnswerAction::GetStaticClassInfo();
    PutFixture("reload.guiform.txt", "Kelvane/reload.guiform.txt");
    // A malformed fixture is placed where the reload form's Broken button finds its form.
    PutFixture("malformed/not-a-form.guiform.txt", "Kelvane/broken.guiform.txt");
    MakeFormWindow();
    ASSERT_TRUE(window->LoadForm("reload", ""));
    CTestAnswerAction::Log().clear();
    auto* broken = window->FindControlAs<CFormButtonControl>("Broken");
    ASSERT_NE(broken, nullptr);
    // Clicking runs the action sequence at once, so the log can be read right after.
    broken->GetWidget()->Click();
    // If the pages had been closed, Start's exit action would have been logged.
    EXPECT_EQ(JoinedLog(), "after broken") << "no exit action: the pages were never closed";
    ASSERT_NE(window->GetCurrentPage(), nullptr);
    EXPECT_STREQ(window->GetCurrentPage()->GetControlName().c_str(), "Start");
    EXPECT_NE(CurrentPageWidget(), nullptr);
}

TEST_F(FormsTest, ReloadingTheOwnFormFromItsActionKeepsTheRunningActionAlive) {
    CTestAnswerAction::GetStaticClassInfo();
    PutFixture("reload.guiform.txt", "Kelvane/reload.guiform.txt");
    MakeFormWindow();
    ASSERT_TRUE(window->LoadForm("reload", ""));
    // This pointer is kept only to compare against after the reload, never dereferenced.
    CForm* first = window->GetForm();
    CTestAnswerAction::Log().clear();
    auto* reload = window->FindControlAs<CFormButtonControl>("Reload");
    ASSERT_NE(reload, nullptr);
    reload->GetWidget()->Click();
    // The old form's action sequence keeps running through "after reload" after the new form has
    // replaced it.
    EXPECT_EQ(JoinedLog(), "start:exit after reload") << "the old form's sequence ran to its end";
    EXPECT_NE(window->GetForm(), first);
    EXPECT_STREQ(window->GetCurrentPage()->GetControlName().c_str(), "Start");
    // Two Ticks pass before the new page's button is used.
    Tick();
    Tick();
    // The new page's button works too.
    CTestAnswerAction::Log().clear();
    // The lookup runs again because the button found before belongs to the replaced form.
    window->FindControlAs<CFormButtonControl>("Reload")->GetWidget()->Click();
    EXPECT_EQ(JoinedLog(), "start:exit after reload");
}

TEST_F(FormsTest, TheFormWindowRegistrationEndsWithTheWindow) {
    MakeFormWindow();
    EXPECT_EQ(GetFormWindow(), window);
    // The window lives among the screen's children, so resetting the screen ends it. The raw
    // pointer is then cleared so TearDown does not hold a stale value.
    screen.reset();
    window = nullptr;
    EXPECT_EQ(GetFormWindow(), nullptr);
}
