// The library's version line and build number.
#pragma once

#include "storefront/core/text/CRefString.h"

constexpr int kKelvaneBuildNumber = 3;

// "1.0 Build 3" with the current translation of "Build".
void BuildVersionNumberText(CRefString& out);
// "Quenlow Kelvane DLL Version 1.0 Build 3" with the current translations of both words.
void BuildVersionString(CRefString& out);
