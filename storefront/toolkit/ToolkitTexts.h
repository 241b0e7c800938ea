// The toolkit's own user-visible texts: most are offered to translators, two always stay English.
#pragma once

#include "storefront/core/text/CRefString.h"

enum class ToolkitTextId {
    kLanguageName,        // "English": the name of the language the texts are in
    kClose,               // "Close"
    kOk,                  // "OK"
    kNoKeyMapping,        // "No Key Mapping"
    kTransparencyButton,  // "T", for Transparent; not translated
    kTransparencyToggle,  // "Transparent Background Toggle"; not translated
};

// The text as the string table has it now (its English text while the table holds no translation).
CRefString GetToolkitText(ToolkitTextId id);
