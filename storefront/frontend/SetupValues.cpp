// Until the library has a registry store and resource lists, every registry value reads as absent
// (the defaults the library starts with) and no settings list is found (every query answers the
// caller's default). These are the library's only two ways to learn about the machine's set-up.
#include "storefront/frontend/SetupValues.h"

namespace setupvalues {

uint32_t ReadDword(int32_t applicationId, const char* valueName, bool* found) {
    if (found) *found = false;
    return 0;
}

int32_t ChannelInForce(int32_t applicationId, int32_t defaultChannelId) {
    bool found = false;
    const uint32_t stored = ReadDword(applicationId, "ChannelID", &found);
    return found ? static_cast<int32_t>(stored) : defaultChannelId;
}

const CNameValuePairList* FindNameValueList(const char* listName) { return nullptr; }

void ReleaseNameValueLists() {}

}  // namespace setupvalues
