// The theme base class record and the painter defaults.
#include "storefront/toolkit/theme/CSkinTheme.h"

#include "storefront/toolkit/window/CJWindow.h"

OM_IMPLEMENT_ABSTRACT_CLASS(CSkinTheme, CObject, 1.0f, nullptr)

CFont* CWindowPainter::GetTitleFont() { return m_window->GetFont(); }
