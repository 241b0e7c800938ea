// The catalogue's resource lists and the lookups over them.
#include "storefront/frontend/catalogue/CatalogueLists.h"

#include "storefront/frontend/MenuSessionWindow.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"

namespace {

// The session fills the lists once its layout form is shown.
void FillReferralListsOfNewSession(int32_t subset) { FillReferralLists(static_cast<uint32_t>(subset)); }

// Finds the record whose list entry has the given name. It is null when no entry has that name or
// when the entry's file gave no record.
template <class TRecord>
TRecord* RecordNamed(CResourceList<TRecord>& list, const char* name) {
    const int32_t index = list.FindIndexByName(name, -1);
    // A negative index means not found, so the unsigned cast only ever sees a non-negative value.
    return index >= 0 ? list.GetRecord(static_cast<uint32_t>(index)) : nullptr;
}

}  // namespace

CGameInformationList& GetGameInformationFiles() {
    // A function-local static, so the list is built on the first call from any file and every
    // later call returns the same one.
    static CGameInformationList list("gameinfo.txt", "Game Information Files");
    return list;
}

CApplicationListList& GetApplicationListFiles() {
    static CApplicationListList list("applicationlist.txt", "Application List Files");
    return list;
}

CManagerInformationList& GetManagerInformationFiles() {
    static CManagerInformationList list("managerinfo.txt", "Quenlow Kelvane Manager Information Files");
    return list;
}

CAssetVersionList& GetAssetVersionFiles() {
    static CAssetVersionList list("version.txt", "Asset Version Files");
    return list;
}

void MakeCatalogueLists() {
    // The lists' files and the layout form name the catalogue's classes only by name.
    RegisterCatalogueClasses();
    SetReferralListFiller(&FillReferralListsOfNewSession);
    // These four calls are made only to build the lists; the references they return are dropped.
    GetGameInformationFiles();
    GetApplicationListFiles();
    GetManagerInformationFiles();
    GetAssetVersionFiles();
}

const CKelvaneApplicationInformation* FindApplicationInformation(int32_t applicationId) {
    CGameInformationList& games = GetGameInformationFiles();
    const uint32_t count = games.GetCount();
    // Scans in list order, so when two records share an ID the earlier one wins. With IDs 7, 12,
    // 7, looking up 7 returns the first.
    for (uint32_t i = 0; i < count; ++i) {
        // A file that does not read gives no record and is passed over.
        const CKelvaneApplicationInformation* game = games.GetRecord(i);
        if (game && game->GetApplicationID() == applicationId) return game;
    }
    return nullptr;
}

// Nothing is cached here; each call searches the list by name again.
const CKelvaneApplicationList* GetMainApplicationList() { return RecordNamed(GetApplicationListFiles(), "Main"); }

const CKelvaneManagerData* GetManagerData() { return RecordNamed(GetManagerInformationFiles(), "OMManagerData"); }

int32_t GetFeaturedApplicationID() {
    const CKelvaneApplicationList* main = GetMainApplicationList();
    return main ? main->GetFeaturedApplicationID() : 0;
}

// The index is passed on unchanged and the layout wraps it by its list length, so i = 7 over three
// top IDs gives entry 1.
int32_t GetTopApplicationID(uint32_t i) {
    const CKelvaneApplicationList* main = GetMainApplicationList();
    return main ? main->GetTopApplicationID(i) : 0;
}

int32_t GetOtherApplicationID(uint32_t i) {
    const CKelvaneApplicationList* main = GetMainApplicationList();
    return main ? main->GetOtherApplicationID(i) : 0;
}
