// Edit box filters, caret keys, insert and overwrite typing, and clipboard commands.
#include "ToolkitFixture.h"

#include <functional>

#include "storefront/core/os/ClipboardBuffer.h"
#include "storefront/toolkit/controls/CJEditBox.h"

class EditBoxTest : public ToolkitTest {
public:
    // Builds an edit box on the fixture's screen, starting with the given text.
    CJEditBox* AddBox(const char* text)
    {
        auto* box = new CJEditBox(screen.get(), text);
        screen->AddChild(box, 0, nullptr, 0, 0, kPlaceNoGrow);
        return box;
    }
    // Sends each character as one key, then ticks once so the screen handles them all.
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            TypeKey(static_cast<uint8_t>(*k));
        Tick();
    }
};

TEST_F(EditBoxTest, FiltersDecideWhatTypingDoes)
{
    struct Case {
        const char* name;
        std::function<void(CJEditBox&)> setUp;
        const char* start;
        const char* typed;
        const char* expected;
        int errors;
    };
    // Each case counts the error sounds it expects. Numbers only: "1a-." keeps "1-." and refuses
    // 'a' once. Range 1 to 10: '1' stays, '5' would make 15, so the text reverts to "1" with one
    // error. Maximum length 3 refuses only the 'd'. With no setup, "new" replaces all of "old
    // text", since focus selected it.
    const Case cases[] = {
        {"numbers only refuses a letter", [](CJEditBox& b) { b.SetNumbersOnly(true); }, "", "1a-.", "1-.", 1},
        {"a range reverts a value out of it", [](CJEditBox& b) { b.SetRange(1, 10); }, "", "15", "1", 1},
        {"upper case", [](CJEditBox& b) { b.SetUpperCase(true); }, "", "abC", "ABC", 0},
        {"refused characters", [](CJEditBox& b) { b.SetRefusedCharacters(CRefString("=\t")); }, "", "a=b", "ab", 1},
        {"maximum length in insert mode", [](CJEditBox& b) { b.SetMaximumLength(3); }, "", "abcd", "abc", 1},
        {"focus selects all; typing replaces it", [](CJEditBox&) {}, "old text", "new", "new", 0},
        {"not editable ignores keys", [](CJEditBox& b) { b.SetEditable(false); }, "keep", "xyz", "keep", 0},
    };
    for (const Case& c : cases) {
        MakeScreen();
        // The recorded sounds are cleared for each case, so the count only covers this case's
        // typing.
        sounds.sounds.clear();
        CJEditBox* box = AddBox(c.start);
        c.setUp(*box);
        Type(c.typed);
        EXPECT_STREQ(box->GetText(), c.expected) << c.name;
        EXPECT_EQ(static_cast<int>(sounds.sounds.size()), c.errors) << c.name;
        for (const std::string& s : sounds.sounds)
            EXPECT_EQ(s, "Player Error.wav") << c.name;
        screen.reset();
    }
}

TEST_F(EditBoxTest, AFilteredKeyIsNotConsumed)
{
    MakeScreen();
    CJEditBox* box = AddBox("");
    box->SetNumbersOnly(true);
    // A key the filter refuses returns false, so callers can pass it on. An accepted digit returns
    // true.
    EXPECT_FALSE(box->OnKeyDown('a'));
    EXPECT_TRUE(box->OnKeyDown('7'));
}

TEST_F(EditBoxTest, OverwriteReplacesWithinTheMaximumLength)
{
    MakeScreen();
    CJEditBox* box = AddBox("abc");
    box->SetMaximumLength(3);
    // Insert mode is set for the whole class, not for one box. It is switched back before the
    // checks, so a failed check cannot leave later tests typing in overwrite mode.
    CJEditBox::SetInsertMode(false);
    TypeKey(kKeyHome);
    Type("X");
    CJEditBox::SetInsertMode(true);
    // At full length 3, overwrite from the start replaces 'a' with 'X' and leaves the caret after
    // it.
    EXPECT_STREQ(box->GetText(), "Xbc");
    EXPECT_EQ(box->GetCaret(), 1u);
}

TEST_F(EditBoxTest, CaretKeys)
{
    struct Case {
        const char* name;
        uint32_t startCaret;
        uint32_t key;
        uint32_t caret;
    };
    // The text is 30 characters and a page is 20. Up from 25 gives 5, up from 5 stops at 0, and
    // down from 15 would reach 35 but stops at 30.
    const Case cases[] = {
        {"page up stops at 0", 5, kKeyPageUp, 0},
        {"page up moves 20", 25, kKeyPageUp, 5},
        {"page down stops at the end", 15, kKeyPageDown, 30},
        {"left at 0", 0, kKeyLeft, 0},
        {"right", 3, kKeyRight, 4},
        {"home", 9, kKeyHome, 0},
        {"end", 9, kKeyEnd, 30},
    };
    MakeScreen();
    CJEditBox* box = AddBox("abcdefghijklmnopqrstuvwxyz0123");
    for (const Case& c : cases) {
        // Each case starts from a caret with no selection, and the key must leave none behind.
        box->SetCaret(c.startCaret, 1);
        EXPECT_TRUE(box->OnKeyDown(c.key)) << c.name;
        EXPECT_EQ(box->GetCaret(), c.caret) << c.name;
        EXPECT_FALSE(box->HasSelection()) << c.name;
    }
    // With left shift held in the key table, Right from 2 selects instead of moving. The anchor
    // stays at 2 where the selection began.
    GetKeyStateTable().KeyPressed(kScanLeftShift);
    box->SetCaret(2, 1);
    box->OnKeyDown(kKeyRight);
    EXPECT_TRUE(box->HasSelection()) << "shift extends";
    EXPECT_EQ(box->GetAnchor(), 2u);
}

TEST_F(EditBoxTest, BackspaceAndDelete)
{
    MakeScreen();
    CJEditBox* box = AddBox("hello");
    box->SetCaret(5, 1);
    box->OnKeyDown(kKeyBackspace);
    EXPECT_STREQ(box->GetText(), "hell");
    box->SetCaret(0, 1);
    // Backspace at position 0 has nothing before it to remove and changes nothing. Delete at 0
    // removes the 'h' after the caret.
    box->OnKeyDown(kKeyBackspace);
    EXPECT_STREQ(box->GetText(), "hell");
    box->OnKeyDown(kKeyDelete);
    EXPECT_STREQ(box->GetText(), "ell");
}

TEST_F(EditBoxTest, PasteGoesThroughTheFilters)
{
    MakeScreen();
    CJEditBox* box = AddBox("");
    box->SetNumbersOnly(true);
    // The letters in "12ab3" are dropped by the numbers-only filter, leaving "123". Paste still
    // reports true.
    PutTextOnClipboard("12ab3", 5);
    EXPECT_TRUE(box->Paste(true));
    EXPECT_STREQ(box->GetText(), "123");
    // Copy and cut work on the selection.
    box->SetCaret(0, 1);
    // The second call extends from 0 to 2, so Cut removes "12", leaves "3" and puts "12" on the
    // clipboard.
    box->SetCaret(2, 2);
    EXPECT_TRUE(box->Cut(true));
    EXPECT_STREQ(box->GetText(), "3");
    CClipboardTextHolder& holder = GetClipboardTextHolder();
    FetchClipboardText(holder);
    ASSERT_NE(holder.m_Text, nullptr);
    EXPECT_STREQ(holder.m_Text, "12");
    // Cut left no selection, so Copy has nothing to copy and returns false.
    EXPECT_FALSE(box->Copy(false)) << "no selection left";
}

TEST_F(EditBoxTest, ARefusedChangeRestoresTextsLongerThan255)
{
    MakeScreen();
    // 300 fives are far outside the range 1 to 10. Typing '1' at the end is refused, and the
    // revert must bring back all 300 characters.
    std::string longText(300, '5');
    CJEditBox* box = AddBox(longText.c_str());
    box->SetRange(1, 10);
    box->SetCaret(300, 1);
    Type("1");
    EXPECT_EQ(std::string(box->GetText()), longText);
}

TEST_F(EditBoxTest, CharacterUnderAPoint)
{
    MakeScreen();
    CJEditBox* box = AddBox("abcdef");
    struct Case {
        int32_t x;
        uint32_t index;
    };
    // n fits while width(n) - 2 < x: 6n - 2 < x.
    const Case cases[] = {{-1, 0}, {0, 0}, {5, 1}, {11, 2}, {12, 2}, {35, 6}, {10000, 0}};
    // For x = 11: n = 2 gives 6 * 2 - 2 = 10 < 11, and n = 3 gives 16, which is not below 11, so
    // the index is 2. For x = 5 only n = 1 fits (4 < 5), so the index is 1.
    for (const Case& c : cases)
        EXPECT_EQ(box->IndexAt(c.x), c.index) << "x " << c.x;
}
