// A user-visible text held by the library's code: the English text with a note for translators.
#pragma once

#include "storefront/core/text/CRefString.h"

class CLocalizedString {
public:
    // The comment and the flag only guide translators; the value is the English text.
    CLocalizedString(const char* english, const char* comment, int flag = 0);

    const CRefString& Get() const { return m_Text; }
    operator const CRefString&() const { return m_Text; }  // NOLINT(google-explicit-constructor)
    const char* c_str() const { return m_Text.c_str(); }
    const char* GetEnglish() const { return m_English; }

private:
    CRefString m_Text;
    const char* m_English;
};
