// What the HTTP client's files share: the form header of posts, the address test of retries, the
// redirect record's reset and the status text of a finished transfer.
#pragma once

#include "storefront/core/text/CRefString.h"

namespace httpclient {

extern const char* const kFormHeader;

// http and https addresses, the scheme in any case.
bool IsWebAddress(const char* url);
// A new transfer starts with no redirect counted (under the HTTP mutex).
void ResetRedirectCount();
const CRefString& TransferCompleteText();

}  // namespace httpclient
