// The skin manager: the one list of skin themes, one ".JWindowSkin" object file each.
#pragma once

#include "storefront/object/CResourceList.h"
#include "storefront/toolkit/theme/CSkinTheme.h"

using CSkinManager = CResourceList<CSkinTheme>;

// Built on first use; its category is "Skin Themes", its files lie in "Resources".
CSkinManager& GetSkinManager();
