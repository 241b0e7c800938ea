// The two process-wide switches of the file layer: the data root and whether packs are consulted.
#pragma once

#include "storefront/core/text/CRefString.h"

// The folder that relative disk paths are joined to ("." until the packs are mounted).
CRefString& DataRoot();
// Set once packs are mounted; reads then look in the packs as well as on disk.
bool& PacksEnabled();
