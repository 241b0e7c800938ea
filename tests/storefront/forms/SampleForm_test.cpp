// The sample form driven by scripted input: a click that fails validation opens a modal warning,
// Escape and going back, typed text, and a click that passes builds the web form and turns the page.
#include <gtest/gtest.h>

#include <string>

#include "FormsFixture.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormChoiceBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJComboBox.h"
#include "storefront/toolkit/controls/CJEditBox.h"
#include "storefront/toolkit/controls/CJStaticText.h"

namespace {

std::string PageName(CFormFrameControl* page) { return page ? page->GetControlName().c_str() : "-"; }

}  // namespace

TEST_F(FormsTest, TheSampleFormWalksThroughValidationToItsLastPage) {
    PutListForm("sample");
    MakeFormWindow();
    window->AddSubstitution("<%Player%>", "Ann");
    window->AddSubstitution("<%Place%>", "Home");
    ASSERT_TRUE(window->LoadForm("sample", ""));
    Tick();
    auto* greeting = window->FindControlAs<CFormStaticControl>("Greeting");
    EXPECT_STREQ(greeting->GetWidget()->GetText(), "Hello Ann\nfrom Home");

    // Nothing typed: the click stops at the empty-address warning, shown over the page.
    ClickOn(window->FindControlAs<CFormButtonControl>("Next")->GetWidget());
    EXPECT_EQ(PageName(window->GetModalPage()), "Empty Warning");
    EXPECT_EQ(PageName(window->GetCurrentPage()), "Main");
    EXPECT_STREQ(window->GetFormString().c_str(), "") << "the chain stopped before the form string";

    // Escape reaches the form window and runs the ordinary page's action.
    TypeKey(27);
    Tick();
    EXPECT_STREQ(greeting->GetText().c_str(), "Escape pressed");
    EXPECT_EQ(PageName(window->GetModalPage()), "Empty Warning");

    window->BackToPreviousPage();
    Tick();
    EXPECT_EQ(window->GetModalPage(), nullptr);
    EXPECT_STREQ(greeting->GetText().c_str(), "Warned") << "the warning's exit action";
    EXPECT_EQ(window->FindControlAs<CFormProgressBarControl>("Visits")->GetTickCount(), 2) << "entered twice";

    // Type an address into the edit box and pick a country.
    CJEditBox* email = window->FindControlAs<CFormEditControl>("Email")->GetWidget();
    ClickOn(email);
    for (char c : std::string("me@x.org")) {
        TypeKey(static_cast<uint8_t>(c));
        Tick();
    }
    EXPECT_STREQ(email->GetText(), "me@x.org");
    window->FindControlAs<CFormChoiceBoxControl>("Country")->GetWidget()->SetSelection(2, true);

    ClickOn(window->FindControlAs<CFormButtonControl>("Next")->GetWidget());
    EXPECT_EQ(PageName(window->GetCurrentPage()), "Done");
    EXPECT_EQ(PageName(window->GetPreviousPage()), "Main");
    EXPECT_STREQ(window->GetFormString().c_str(), "email=me%40x.org&country=SM+%26+co&news=yes");

    // Back on the first page the typed address is still there.
    Tick();
    ClickOn(window->FindControlAs<CFormButtonControl>("Back")->GetWidget());
    EXPECT_EQ(PageName(window->GetCurrentPage()), "Main");
    Tick();
    EXPECT_STREQ(window->FindControlAs<CFormEditControl>("Email")->GetWidget()->GetText(), "me@x.org");
}
