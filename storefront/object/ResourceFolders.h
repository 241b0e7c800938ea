// The joining rule of resource paths and the cache folder beside them, shared by the resource lists
// and the loaders of compiled files.
#pragma once

#include "storefront/core/text/CRefString.h"

// folder + "/" + name + ending, with exactly one separator between the parts whatever separators
// the folder already ends in or the name starts with; an empty folder gives name + ending.
CRefString JoinResourcePath(const char* folder, const char* name, const char* ending);
// "Cache/" + folder: where compiled copies of the resources of that folder live.
CRefString CacheFolderFor(const char* folder);
