// The toolkit's texts: English while the string table is empty, translated by text and note when it
// holds a translation, except the two that always stay English.
#include <gtest/gtest.h>

#include "storefront/core/text/CStringTable.h"
#include "storefront/toolkit/ToolkitTexts.h"

namespace {

class ToolkitTextsTest : public ::testing::Test {
public:
    // The string table is process-wide, so translations added by this test are cleared before any
    // other test runs.
    void TearDown() override { CStringTable::Instance().Clear(); }
    static void AddTranslation(const char* text, const char* comment, const char* translation)
    {
        CRefString key;
        // The key is built from both the text and its note, so the same text filed with and
        // without a note gives two separate keys. That is why "T" is filed twice below.
        CStringTable::BuildKey(CRefString(text), comment, key);
        CStringTable::Instance().AddPair(key, CRefString(translation));
    }
};

struct Case {
    const char* name;
    ToolkitTextId id;
    const char* english;
    const char* translated;  // with every translation below filed
};

// For the two transparency texts the translated column is still English, though translations of
// them are filed below.
const Case kCases[] = {
    {"language name", ToolkitTextId::kLanguageName, "English", "Deutsch"},
    {"close", ToolkitTextId::kClose, "Close", "Schliessen"},
    {"ok", ToolkitTextId::kOk, "OK", "Gut"},
    {"no key mapping", ToolkitTextId::kNoKeyMapping, "No Key Mapping", "Keine Taste"},
    {"transparency button", ToolkitTextId::kTransparencyButton, "T", "T"},
    {"transparency toggle", ToolkitTextId::kTransparencyToggle, "Transparent Background Toggle",
     "Transparent Background Toggle"},
};

TEST_F(ToolkitTextsTest, EnglishUntilTranslatedAndTheTransparencyTextsNever)
{
    for (const Case& c : kCases)
        EXPECT_STREQ(GetToolkitText(c.id).c_str(), c.english) << c.name;
    // The language name's note must match exactly, because the note is part of the key that is
    // looked up.
    AddTranslation("English",
                   "In the following line, do not localize the word English. Instead, replace English with the name "
                   "of the local language.",
                   "Deutsch");
    AddTranslation("Close", nullptr, "Schliessen");
    AddTranslation("OK", nullptr, "Gut");
    AddTranslation("No Key Mapping", nullptr, "Keine Taste");
    AddTranslation("T", "Stands for Transparent", "D");
    // "T" is filed under both its noted and its plain key, so whichever key the lookup uses has a
    // translation waiting.
    AddTranslation("T", nullptr, "D");
    AddTranslation("Transparent Background Toggle", nullptr, "Durchsichtig");
    for (const Case& c : kCases)
        EXPECT_STREQ(GetToolkitText(c.id).c_str(), c.translated) << c.name;
}

}  // namespace
