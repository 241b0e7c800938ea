// The toolkit's texts with their notes for translators.
#include "storefront/toolkit/ToolkitTexts.h"

#include "storefront/core/text/CLocalizedString.h"
#include "storefront/core/text/CStringTable.h"

namespace {

// Used twice for the language-name entry: as the note inside its localized string and as the note
// handed to the string table when it is translated.
const char* const kLanguageNote =
    "In the following line, do not localize the word English. Instead, replace English with the name of the local "
    "language.";

// One entry per ToolkitTextId, in the enum's order; translated false keeps the English text, as
// for the two transparency texts.
struct ToolkitText {
    CLocalizedString text;
    const char* comment;  // null: no note
    bool translated;
};

// Indexes the table by the enum's value, so the rows must stay in the same order as the enum and
// id must be one of its values.
const ToolkitText& TextOf(ToolkitTextId id)
{
    static const ToolkitText texts[] = {
        {{"English", kLanguageNote}, kLanguageNote, true},
        {{"Close", nullptr}, nullptr, true},
        {{"OK", nullptr}, nullptr, true},
        {{"No Key Mapping", nullptr}, nullptr, true},
        {{"T", "Stands for Transparent"}, "Stands for Transparent", false},
        {{"Transparent Background Toggle", nullptr}, nullptr, false},
    };
    return texts[static_cast<int>(id)];
}

}  // namespace

CRefString GetToolkitText(ToolkitTextId id)
{
    const ToolkitText& text = TextOf(id);
    CRefString value = text.text.Get();
    // Only entries marked translated go through the string table, together with their note; the
    // others come back exactly as their English text.
    if (text.translated)
        CStringTable::Instance().Translate(value, text.comment);
    return value;
}
