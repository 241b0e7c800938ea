// The skin manager.
#include "storefront/toolkit/theme/CSkinManager.h"

// The manager is built once on the first call, and every caller gets that same object.
CSkinManager& GetSkinManager()
{
    static CSkinManager manager("JWindowSkin", "Skin Themes");
    return manager;
}
