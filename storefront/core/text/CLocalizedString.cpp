// Localised texts start as their English value; nothing in the library translates its own texts.
#include "storefront/core/text/CLocalizedString.h"

CLocalizedString::CLocalizedString(const char* english, const char* comment, int flag)
    : m_Text(english), m_English(english) {}
