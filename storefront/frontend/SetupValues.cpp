// The registry values come from the library's key store; until the name-value list files can be
// read (their lists hold owned objects by pointer), no settings list is found and every query
// answers the caller's default.
#include "storefront/frontend/SetupValues.h"

#include "storefront/core/os/RegistryValues.h"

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

const CNameValuePairList* FindNameValueList(const char* listName) { return nullptr; }

void ReleaseNameValueLists() {}

}  // namespace setupvalues
