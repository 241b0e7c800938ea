// The data root and the pack switch live apart from the file object, so that streams, packs and
// folder walks can read them without depending on CFileBuf.
#include "storefront/core/files/DataRoot.h"

CRefString& DataRoot() {
    static CRefString root(".");
    return root;
}

bool& PacksEnabled() {
    static bool enabled = false;
    return enabled;
}
