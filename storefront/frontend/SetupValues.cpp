// The registry values come from the library's key store; the settings lists are the "nameval.txt"
// files under "Resources", in the library folder and its packs.
#include "storefront/frontend/SetupValues.h"

#include <cstdio>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/CNameValuePair.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/CResourceList.h"

namespace {

// A process-wide list, so that it is registered (and relocated at start-up) before its first use.
CResourceList<CNameValuePairList> g_NameValueLists("nameval.txt", "Name Value Pair List Files");

}  // namespace

namespace setupvalues {

uint32_t ReadProductDword(const char* valueName, bool* found) {
    return RegReadDword(GetProductRegistryKey().c_str(), valueName, found);
}

uint32_t ReadGameDword(int32_t applicationId, const char* valueName, bool* found) {
    return RegReadDword(GetGameRegistryKey(static_cast<uint32_t>(applicationId)).c_str(), valueName, found);
}

int32_t ChannelInForce(int32_t applicationId, int32_t defaultChannelId) {
    return static_cast<int32_t>(
        CheckChannelKey(static_cast<uint32_t>(applicationId), static_cast<uint32_t>(defaultChannelId)));
}

CResourceList<CNameValuePairList>& GetNameValueListFiles() { return g_NameValueLists; }

const CNameValuePairList* FindNameValueList(const char* listName) {
    if (!listName) return nullptr;
    const int32_t index = g_NameValueLists.FindIndexByName(listName, -1);
    // A file that does not read gives no list; the store then skips it like an absent one.
    return index >= 0 ? g_NameValueLists.GetRecord(static_cast<uint32_t>(index)) : nullptr;
}

}  // namespace setupvalues

void EnsureChannelDataFile() {
    static const char* const kChannelPack = "Channel.dat";
    if (CFileBuf::Exists(kChannelPack, kFileRead)) return;
    CRefString shared = GetChannelFolder(static_cast<uint32_t>(GetKelvaneState().GetChannelID()));
    shared += "/Channel.dat";
    if (!CFileBuf::Exists(shared.c_str(), kFileRead | kFileVerbatim)) return;
    // The shared folder is writable by every game of the machine: only a pack the distributor signed
    // is taken, with its signature, which the shared update checks again later. A failed copy leaves
    // no partial file; the library then runs without the channel's pack.
    if (!updatesig::CopySignedFile(shared.c_str(), kChannelPack))
        std::fprintf(stderr, "update: '%s' is not taken: no valid signature, or the copy failed\n", shared.c_str());
}
