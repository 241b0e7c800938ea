// The file-name resolver chain and SaveObject.
#include "storefront/object/ObjectSaving.h"

#include <vector>

#include "storefront/object/CObject.h"

namespace {

std::vector<FileNameResolver>& Resolvers() {
    static std::vector<FileNameResolver> chain;
    return chain;
}

}  // namespace

void AddFileNameResolver(FileNameResolver resolver) {
    // Null resolvers are dropped; a resolver added twice is kept twice and consulted each time in
    // order.
    if (resolver) Resolvers().push_back(resolver);
}

bool ResolveObjectFileName(const CObject* object, CRefString& outFileName) {
    for (FileNameResolver resolver : Resolvers())
        if (resolver(object, outFileName)) return true;
    return false;
}

// A null object or an unknown file answers false before anything is written; flags 0 keeps both
// the writability check and the unchanged-text skip of SaveToFile.
bool SaveObject(CObject* object) {
    CRefString file;
    if (!object || !ResolveObjectFileName(object, file)) return false;
    return object->SaveToFile(file.c_str(), 0);
}
