// The per-machine values omdll_Initialize reads, and the lists of settings the value store uses.
#pragma once

#include <cstdint>

#include "storefront/object/CResourceList.h"

class CNameValuePairList;

namespace setupvalues {

// A DWORD under the library's registry root ("SOFTWARE\Ombrisk\"); found tells whether it exists.
uint32_t ReadProductDword(const char* valueName, bool* found);
// A DWORD under the game's key: the root followed by the application number.
uint32_t ReadGameDword(int32_t applicationId, const char* valueName, bool* found);
// The channel in force: the game key's "ChannelID" when it exists, else the default.
int32_t ChannelInForce(int32_t applicationId, int32_t defaultChannelId);

// The resource list "Name Value Pair List Files" of the "nameval.txt" files; an item is named by
// its file's path below "Resources" without the suffix ("Application", "Channel", "Kelvane").
CResourceList<CNameValuePairList>& GetNameValueListFiles();
// The settings list of that name from the name-value list files; null when there is none.
const CNameValuePairList* FindNameValueList(const char* listName);

}  // namespace setupvalues

// Copies the channel's shared "Channel.dat" into the library folder when the library has none (in
// its packs or on disk); the channel is the one in force for the session.
void EnsureChannelDataFile();
