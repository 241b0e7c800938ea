// Truth tables of the sequence and condition actions, read from action files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestActions.h"

// Each case gives an action file for ReadActionFile, the value Execute must return, and the text
// JoinedLog must produce: the answer actions that ran, in order, joined by spaces. For example,
// multiple-ftf.txt runs a0, a1 and a2 and returns true, while multiple-ftf-exit.txt stops after a0
// and returns false.
TEST(CompositeActions, TruthTables) {
    struct Case {
        const char* file;
        bool expected;
        const char* ran;
    };
    const Case cases[] = {
        {"multiple-ftf.txt", true, "a0 a1 a2"},
        {"multiple-ftf-exit.txt", false, "a0"},
        {"multiple-ff.txt", false, "a0 a1"},
        {"multiple-tt-exit.txt", true, "a0 a1"},
        {"multiple-empty.txt", false, ""},
        {"if-none.txt", false, ""},
        {"if-true-then-false.txt", false, "if then"},
        {"if-true-no-then.txt", true, "if"},
        {"if-false-no-else.txt", true, "if"},
        {"if-false-no-else-flag.txt", false, "if"},
        {"if-false-else-false.txt", false, "if else"},
        {"if-false-else-true-flag.txt", false, "if else"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFormAction> action(ReadActionFile(c.file));
        ASSERT_NE(action, nullptr) << c.file;
        // The log is reached through a static accessor and so is shared by every case. Clearing it
        // before each Execute keeps one file's entries out of the next file's expected text.
        CTestAnswerAction::Log().clear();
        EXPECT_EQ(action->Execute(), c.expected) << c.file;
        EXPECT_EQ(JoinedLog(), c.ran) << c.file;
    }
}

TEST(CompositeActions, NullEntriesAreSkippedAndAnswerFalse) {
    // A sequence whose entries are all absent ran nothing, so nothing answered true.
    std::unique_ptr<CFormAction> action(ReadActionFile("multiple-null.txt"));
    ASSERT_NE(action, nullptr);
    // The log is cleared here too, so an empty JoinedLog shows that this file alone ran nothing.
    CTestAnswerAction::Log().clear();
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(JoinedLog(), "");
}
