// Saving an object back to the file it came from: a chain of resolvers that know which file holds
// an object (the resource-list registry is one).
#pragma once

#include "storefront/core/text/CRefString.h"

class CObject;

using FileNameResolver = bool (*)(const CObject* object, CRefString& outFileName);

void AddFileNameResolver(FileNameResolver resolver);
// The first resolver, in the order they were added, that answers true gives the file.
bool ResolveObjectFileName(const CObject* object, CRefString& outFileName);
// Rewrites the object's file (only a writable one, and only when its text changed); false when no
// resolver knows the object.
bool SaveObject(CObject* object);
