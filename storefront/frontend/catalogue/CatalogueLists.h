// The resource lists that hold the catalogue records, and the lookups the catalogue and the
// updater make over them.
#pragma once

#include <cstdint>

#include "storefront/frontend/catalogue/CatalogueRecords.h"
#include "storefront/object/CResourceList.h"

using CGameInformationList = CResourceList<CKelvaneApplicationInformation>;
using CApplicationListList = CResourceList<CKelvaneApplicationList>;
using CManagerInformationList = CResourceList<CKelvaneManagerData>;
using CAssetVersionList = CResourceList<CAssetVersionInfo>;

// Each list is made, and registered with the resource-list registry, on its first call.
CGameInformationList& GetGameInformationFiles();
CApplicationListList& GetApplicationListFiles();
CManagerInformationList& GetManagerInformationFiles();
CAssetVersionList& GetAssetVersionFiles();
// Makes all four, so that a relocation of the registry reaches every one of them.
void MakeCatalogueLists();

// The first record of the catalogue, in list order, that holds the game; null when none does.
const CKelvaneApplicationInformation* FindApplicationInformation(int32_t applicationId);
// The layout "Main" and the manager data "OMManagerData"; null when the data lacks them.
const CKelvaneApplicationList* GetMainApplicationList();
const CKelvaneManagerData* GetManagerData();
// Over the layout "Main"; 0 (no game) without one.
int32_t GetFeaturedApplicationID();
int32_t GetTopApplicationID(uint32_t i);
int32_t GetOtherApplicationID(uint32_t i);
