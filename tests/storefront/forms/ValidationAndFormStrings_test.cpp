// Validation of edit texts and choices, and the form string built from a form's controls, on the
// sample form's "Email", "Warning Text", "News" and "Country" controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FormsFixture.h"
#include "TestActions.h"
#include "storefront/forms/actions/FormStringActions.h"
#include "storefront/forms/controls/CFormChoiceBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/toolkit/controls/CJComboBox.h"
#include "storefront/toolkit/controls/CJEditBox.h"

namespace {

// Each test runs on the sample form opened at "Main", with an empty log.
class SampleFormTest : public FormsTest {
public:
    void SetUp() override {
        FormsTest::SetUp();
        CTestAnswerAction::GetStaticClassInfo();
        PutFixture("sample.guiform.txt", "Kelvane/sample.guiform.txt");
        MakeFormWindow();
        ASSERT_TRUE(window->LoadForm("sample", "Main"));
        CTestAnswerAction::Log().clear();
    }
    // SetText on the widget stands in for typing.
    void Type(const char* text) { window->FindControlAs<CFormEditControl>("Email")->GetWidget()->SetText(text); }
    void Choose(int32_t item) { window->FindControlAs<CFormChoiceBoxControl>("Country")->GetWidget()->SetSelection(item, true); }
    std::string Warning() { return window->FindControlAs<CFormStaticControl>("Warning Text")->GetText().c_str(); }
    bool Run(const char* file) {
        std::unique_ptr<CFormAction> action(ReadActionFile(file));
        EXPECT_NE(action, nullptr) << file;
        return action && action->Execute();
    }
};

}  // namespace

TEST_F(SampleFormTest, EditValidationTakesTheFirstFailingCheck) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        bool expected;
        const char* ran;
        const char* warning;
    };
    // The warning text keeps "%c" except when the failing check names a character. The illegal "1"
    // and the missing required "y" both fill it. A passing check, or a control of another class,
    // logs nothing.
    const Case cases[] = {
        {"too short", "validate-min4.txt", "abc", false, "short", "Bad character %c"},
        {"empty with a minimum", "validate-min4.txt", "", false, "empty", "Bad character %c"},
        {"empty without a minimum", "validate-default.txt", "", true, "", "Bad character %c"},
        {"illegal character", "validate-legal.txt", "ab1", false, "illegal", "Bad character 1"},
        {"first missing in required order", "validate-required.txt", "abc", false, "missing", "Bad character y"},
        {"too long beats illegal", "validate-long-legal.txt", "abz", false, "long", "Bad character %c"},
        {"a control of another class", "validate-wrong-class.txt", "", false, "", "Bad character %c"},
    };
    for (const Case& c : cases) {
        // The warning text is restored first in each round, because a warning rewrites the stored
        // text.
        window->FindControlAs<CFormStaticControl>("Warning Text")->RestoreDefaultText();
        Type(c.text);
        CTestAnswerAction::Log().clear();
        EXPECT_EQ(Run(c.file), c.expected) << c.name;
        EXPECT_EQ(JoinedLog(), c.ran) << c.name;
        EXPECT_EQ(Warning(), c.warning) << c.name;
    }
}

TEST_F(SampleFormTest, AWarningTextIsChangedInPlace) {
    Type("1");
    EXPECT_FALSE(Run("validate-legal.txt"));
    Type("2");
    EXPECT_FALSE(Run("validate-legal.txt"));
    // The first warning replaced the "%c" with "1", so the second failure leaves that text as it
    // is.
    EXPECT_EQ(Warning(), "Bad character 1") << "no %c left for the second warning";
}

TEST_F(SampleFormTest, AChoiceLeftOnItsFirstEntryFails) {
    struct Case {
        int32_t item;
        bool expected;
        const char* ran;
    };
    // Item 0 counts as no selection. Items 1 and 2 pass and run nothing.
    const Case cases[] = {{0, false, "no selection"}, {1, true, ""}, {2, true, ""}};
    for (const Case& c : cases) {
        Choose(c.item);
        CTestAnswerAction::Log().clear();
        EXPECT_EQ(Run("validate-choice.txt"), c.expected) << c.item;
        EXPECT_EQ(JoinedLog(), c.ran) << c.item;
    }
}

TEST_F(SampleFormTest, WebFormFieldsAreJoinedAndEncoded) {
    struct Case {
        const char* name;
        const char* file;
        int32_t choice;
        const char* expected;
    };
    // Each field is encoded as name=value and joined with "&". A blank becomes "+", and any "&" or
    // "=" inside a name or value is percent-encoded, as "a%26b=c%3Dd%26e" shows.
    const Case cases[] = {
        {"name-value pairs", "strings-pairs.txt", 0, "a=1&b=x+y"},
        {"after plain text", "strings-after-text.txt", 0, "t&a=1"},
        {"separators inside names and values", "strings-separators.txt", 0, "a%26b=c%3Dd%26e"},
        {"choice past the last form string", "strings-choice.txt", 2, "c=first"},
        {"choice within the form strings", "strings-choice.txt", 0, "c=none"},
        {"choice without form strings", "strings-choice-empty.txt", 1, "c="},
        {"edit name that matches nothing", "strings-missing-edit.txt", 0, "e="},
    };
    for (const Case& c : cases) {
        // The country is set before every case, but only the choice files read it.
        Choose(c.choice);
        EXPECT_TRUE(Run(c.file)) << c.name;
        EXPECT_STREQ(window->GetFormString().c_str(), c.expected) << c.name;
    }
}

TEST_F(SampleFormTest, PlainTextAndCheckBoxFieldsReadTheControls) {
    Type("me@home");
    EXPECT_TRUE(Run("strings-edit.txt"));
    // The edit's text is added as typed, and the checked box adds "n=yes".
    EXPECT_STREQ(window->GetFormString().c_str(), "me@home&n=yes");
}

TEST(FormFieldEncoding, EncodesEveryByteOutsideTheUnreservedSet) {
    struct Case {
        const char* name;
        const char* value;
        const char* expected;
    };
    // Unreserved characters stay as they are, and a blank becomes "+". Every other byte becomes
    // %XX in upper-case hex. The single byte E9 comes out as the two escapes "%C3%A9".
    const Case cases[] = {
        {"unreserved", "Az09-._~", "Az09-._~"}, {"blank", "a b", "a+b"},  {"plus", "a+b", "a%2Bb"},
        {"percent", "100%", "100%25"},           {"line end", "a\r\n", "a%0D%0A"}, {"latin-1", "\xE9", "%C3%A9"},
    };
    for (const Case& c : cases) {
        CRefString out;
        AppendFormField(out, "k", c.value);
        EXPECT_STREQ(out.c_str(), (std::string("k=") + c.expected).c_str()) << c.name;
    }
}
