// What the HTTP client's files share: the form header of posts, the address test of retries, the
// redirect record's reset and the status texts of a finished transfer and of a body arriving.
#pragma once

#include "storefront/core/text/CRefString.h"

namespace httpclient {

extern const char* const kFormHeader;

// http and https addresses, the scheme in any case.
bool IsWebAddress(const char* url);
// A new transfer starts with no redirect counted (under the HTTP mutex).
void ResetRedirectCount();
const CRefString& TransferCompleteText();
// "Receiving Response": the status while the body arrives.
const CRefString& ReceivingResponseText();

}  // namespace httpclient
