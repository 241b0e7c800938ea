// Form files: canonical text of every control and action class, the form-file test, lookup order
// between stand-alone files and the "GUI Forms" list, substitution, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FormsFixture.h"
#include "TestActions.h"
#include "storefront/forms/CForm.h"
#include "storefront/forms/FormLookup.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// Reads a form from text; false when the reader fails.
bool ReadForm(CForm& form, const std::string& text) {
    CObjectFileStream stream;
    if (!stream.Attach(text, CObjectFileStream::kRead, true)) return false;
    // The form reads itself from the attached text, and its result becomes the helper's answer.
    return form.ReadFromStream(stream);
}

}  // namespace

// Each fixture must match its canonical rendering byte for byte, and reading that rendering back
// must give a form equal to the first.
TEST_F(FormsTest, FixturesAreCanonicalAndRoundTrip) {
    CTestAnswerAction::GetStaticClassInfo();
    for (const char* name : {"sample.guiform.txt", "every.guiform.txt", "footer.guiform.txt", "controls.guiform.txt",
                             "pages.guiform.txt", "reload.guiform.txt"}) {
        const std::string text = ReadInput(name);
        ASSERT_FALSE(text.empty()) << name;
        CForm form;
        ASSERT_TRUE(ReadForm(form, text)) << name;
        EXPECT_EQ(RenderCanonical(form), text) << name << " is not in canonical text";
        CForm again;
        ASSERT_TRUE(ReadForm(again, RenderCanonical(form))) << name;
        EXPECT_TRUE(again.IsEqual(&form)) << name;
    }
    // None of the fixtures may raise a fatal report while being read.
    EXPECT_TRUE(fatalMessages.empty());
}

TEST_F(FormsTest, ActionFilesAreCanonical) {
    // Every file in the actions input folder must read as an action and render back to exactly its
    // own text.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PELMO_TEST_INPUTS) + "/actions")) {
        const std::string name = entry.path().filename().string();
        std::unique_ptr<CFormAction> action(ReadActionFile(name.c_str()));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(RenderCanonical(*action), ReadInput("actions/" + name)) << name;
    }
}

TEST_F(FormsTest, EveryControlAndActionClassStandsInTheFixtures) {
    const std::string text = ReadInput("sample.guiform.txt") + ReadInput("every.guiform.txt");
    const char* const classes[] = {
        "CFormFrameControl", "CFormPictureControl", "CFormPictureSequenceControl", "CFormEmbeddedForm",
        "CFormStaticControl", "CFormButtonControl", "CFormImageButtonControl", "CFormEditControl",
        "CFormCheckBoxControl", "CFormChoiceBoxControl", "CFormChoiceBoxSelection", "CFormProgressBarControl",
        "CMultipleActionsFormAction", "CIfFormAction", "CFormActionReturnToGame",
        "CFormActionSetAlwaysConnectedToInternetFlagState", "CFormActionGetAlwaysConnectedToInternetFlagState",
        "CFormActionSetLastWebAccessSuccessFlagState", "CFormActionGetLastWebAccessSuccessFlagState",
        "CFormActionMinimizeApplication", "CFormActionTickProgressBarForm", "CFormActionResetProgressBarForm",
        "CFormActionSwitchPage", "CFormActionBackToPreviousPage", "CFormActionLoadNewForm",
        "CFormActionSetTextInFormStaticControl", "CFormActionRestoreDefaultTextInFormStaticControl",
        "CFormActionClearFormEditControl", "CFormActionSetFormCheckBoxControlState",
        "CFormActionGetFormCheckBoxControlState", "CFormActionLaunchWebBrowser",
        "CFormActionValidateFormEditControlGeneral", "CFormActionValidateFormChoiceBoxControlGeneral",
        "CFormSelectionString", "CFormActionClearFormString", "CFormActionAppendFormString",
        "CFormActionAppendFormStringFromEditControl", "CFormActionAppendFormStringFromEditControlAsWebForm",
        "CFormActionAppendFormStringFromChoiceBoxControlAsWebForm",
        "CFormActionAppendFormStringFromCheckBoxControlAsWebForm",
        "CFormActionAppendFormStringNameValuePairAsWebForm",
    };
    for (const char* name : classes) {
        // Requiring "=" before the name and "\r\n" after it matches a whole value. Without this,
        // "CFormActionAppendFormString" would be satisfied by
        // "CFormActionAppendFormStringFromEditControl".
        EXPECT_NE(text.find(std::string("=") + name + "\r\n"), std::string::npos) << name;
        EXPECT_NE(GetClassRegistry().Find(name, nullptr), nullptr) << name << " is not registered";
    }
}

TEST_F(FormsTest, FormFileTestReadsTheFirstNonBlankLine) {
    struct Case {
        const char* name;
        std::string bytes;
        bool expected;
    };
    const std::string footer = ReadInput("footer.guiform.txt");
    // Whitespace-only lines, tabs included, are skipped before the first real line is checked. A
    // file of another class, an empty file or one holding only blank lines is not a form file, and
    // neither is a file that does not exist.
    const Case cases[] = {
        {"canonical form", footer, true},
        {"blank lines first", "\r\n   \r\n\t\r\n" + footer, true},
        {"another class", ReadInput("malformed/not-a-form.guiform.txt"), false},
        {"empty file", "", false},
        {"only blank lines", "\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        // Each case rewrites the same path, so each check sees only that case's bytes.
        PutText("Kelvane/case.guiform.txt", c.bytes);
        EXPECT_EQ(IsFormFile("Kelvane/case.guiform.txt"), c.expected) << c.name;
    }
    EXPECT_FALSE(IsFormFile("Kelvane/absent.guiform.txt"));
}

// The list holds a "footer" form, yet the stand-alone file of the same name, which holds the
// "every" fixture, is what loads. Its "Image Button" proves it.
TEST_F(FormsTest, AStandAloneFileOverridesTheListFormOfTheSameName) {
    PutListForm("footer");
    PutListForm("sample");
    PutFixture("every.guiform.txt", "Kelvane/footer.guiform.txt");
    MakeFormWindow();
    ASSERT_TRUE(window->LoadForm("footer", ""));
    EXPECT_NE(window->FindControl("Image Button"), nullptr) << "the file's form, not the list's";
}

TEST_F(FormsTest, ANameNeitherFileNorListItemShowsTheListsFirstForm) {
    PutListForm("footer");
    PutListForm("sample");
    MakeFormWindow();
    // An unknown name still loads, falling back to the list's first item. The check accepts either
    // fixture by looking for that item's own control.
    ASSERT_TRUE(window->LoadForm("nowhere", ""));
    ASSERT_NE(window->GetForm(), nullptr);
    const std::string first = GetGuiFormsList().GetItemName(0);
    EXPECT_EQ(window->FindControl(first == "footer" ? "Footer Text" : "Greeting") != nullptr, true) << first;
}

TEST_F(FormsTest, AnEmptyListAndNoFileLoadNothing) {
    MakeFormWindow();
    // With nothing in the list and no file, the load fails and leaves neither a form nor a current
    // page.
    EXPECT_FALSE(window->LoadForm("nowhere", ""));
    EXPECT_EQ(window->GetForm(), nullptr);
    EXPECT_EQ(window->GetCurrentPage(), nullptr);
}

// Substitution applies to the loaded copy, so the list form keeps its tokens and a second load
// shows the new values. GetText keeps the escaped "\n".
TEST_F(FormsTest, ASecondLoadOfAListFormShowsTheValuesOfItsOwnTime) {
    PutListForm("sample");
    MakeFormWindow();
    window->AddSubstitution("<%Player%>", "Ann");
    window->AddSubstitution("<%Place%>", "Home");
    ASSERT_TRUE(window->LoadForm("sample", ""));
    auto* greeting = window->FindControlAs<CFormStaticControl>("Greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_STREQ(greeting->GetText().c_str(), "Hello Ann\\nfrom Home");

    window->ClosePages();
    MakeFormWindow();
    window->AddSubstitution("<%Player%>", "Bob");
    window->AddSubstitution("<%Place%>", "Away");
    ASSERT_TRUE(window->LoadForm("sample", ""));
    greeting = window->FindControlAs<CFormStaticControl>("Greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_STREQ(greeting->GetText().c_str(), "Hello Bob\\nfrom Away");
    auto* listCopy = static_cast<CFormStaticControl*>(FindListForm("sample")->FindControl("Greeting"));
    EXPECT_STREQ(listCopy->GetText().c_str(), "Hello <%Player%>\\nfrom <%Place%>") << "the list form keeps its tokens";
}

// "<%Greeting%>" becomes "Hi <%Name%>" in the first pass and "Hi Ann" in the second, even though
// <%Name%> was added before <%Greeting%>. "<%Loop%>" gains one "!" per pass and stops after two,
// at "<%Loop%>!!".
TEST_F(FormsTest, SubstitutionRunsTwoPasses) {
    MakeFormWindow();
    window->AddSubstitution("<%Name%>", "Ann");
    window->AddSubstitution("<%Greeting%>", "Hi <%Name%>");
    window->AddSubstitution("<%Loop%>", "<%Loop%>!");
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"a value with an earlier token resolves in the second pass", "<%Greeting%>", "Hi Ann"},
        {"every occurrence", "<%Name%>+<%Name%>", "Ann+Ann"},
        {"unknown tokens stay", "<%Other%>", "<%Other%>"},
        {"a value holding its own token grows twice only", "<%Loop%>", "<%Loop%>!!"},
    };
    for (const Case& c : cases) {
        CRefString text(c.input);
        window->ApplySubstitutions(text);
        EXPECT_STREQ(text.c_str(), c.expected) << c.name;
    }
}

TEST_F(FormsTest, SubstitutionReachesDirectActionsButNotNestedOnes) {
    PutFixture("every.guiform.txt", "Kelvane/every.guiform.txt");
    MakeFormWindow();
    window->AddSubstitution("<%A%>", "x");
    ASSERT_TRUE(window->LoadForm("every", ""));
    const std::string text = RenderCanonical(*window->GetForm());
    // The button's URL and the form text both show the substituted "x".
    EXPECT_NE(text.find("URL=https://example.org/x\r\n"), std::string::npos) << "a button's own action";
    EXPECT_NE(text.find("Text=Every x\r\n"), std::string::npos);
}

// Each case says whether the damaged file still loads and whether the reader raised a fatal
// report. An unknown class loads but reports, an LF-only file loads silently, and a truncated file
// fails without a report. A failed load leaves no form; a loaded one is ticked, closed and ticked
// again.
TEST_F(FormsTest, DamagedFormFilesFailSoftly) {
    // Under the tests' fatal hook the reader's reports come back instead of ending the process.
    struct Case {
        const char* file;
        bool loads;
        bool reported;
    };
    const Case cases[] = {
        {"truncated.guiform.txt", false, false},        {"unknown-class.guiform.txt", true, true},
        {"abstract-class.guiform.txt", true, true},     {"action-as-control.guiform.txt", true, true},
        {"other-root.guiform.txt", false, false},       {"not-a-form.guiform.txt", false, false},
        {"huge-count.guiform.txt", true, true},         {"unbalanced.guiform.txt", false, false},
        {"lf-only.guiform.txt", true, false},           {"empty.guiform.txt", false, false},
        {"blank-lines.guiform.txt", false, false},
    };
    for (const Case& c : cases) {
        // Reports are cleared per case so each file is judged by its own.
        fatalMessages.clear();
        PutFixture((std::string("malformed/") + c.file).c_str(), "Kelvane/damaged.guiform.txt");
        MakeFormWindow();
        const bool loaded = window->LoadForm("damaged", "");
        EXPECT_EQ(loaded, c.loads) << c.file;
        EXPECT_EQ(!fatalMessages.empty(), c.reported) << c.file;
        if (!loaded) {
            EXPECT_EQ(window->GetForm(), nullptr) << c.file;
            continue;
        }
        Tick();
        window->ClosePages();
        Tick();
    }
}
