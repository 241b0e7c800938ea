// The per-machine values omdll_Initialize reads, and the lists of settings the value store uses.
#pragma once

#include <cstdint>

class CNameValuePairList;

namespace setupvalues {

// A DWORD under the library's registry root ("SOFTWARE\Ombrisk\"); found tells whether it exists.
uint32_t ReadProductDword(const char* valueName, bool* found);
// A DWORD under the game's key: the root followed by the application number.
uint32_t ReadGameDword(int32_t applicationId, const char* valueName, bool* found);
// The channel in force: the game key's "ChannelID" when it exists, else the default.
int32_t ChannelInForce(int32_t applicationId, int32_t defaultChannelId);

// The settings list of that name from the name-value list files; null when there is none.
const CNameValuePairList* FindNameValueList(const char* listName);
// Drops every list read (omdll_ShutDown).
void ReleaseNameValueLists();

}  // namespace setupvalues
