// Resource path joining and the cache folder.
#include "storefront/object/ResourceFolders.h"

#include <cstring>

CRefString JoinResourcePath(const char* folder, const char* name, const char* ending)
{
    CRefString out;
    size_t n = folder != nullptr ? std::strlen(folder) : 0;
    // Example: folder "Data//", name "\\img", ending ".png" give "Data/img.png"; a null argument
    // counts as empty.
    while (n != 0 && (folder[n - 1] == '/' || folder[n - 1] == '\\'))
        --n;
    if (n != 0) {
        out.AppendN(folder, static_cast<uint32_t>(n));
        out.Append("/");
    }
    const char* start = name != nullptr ? name : "";
    // Leading separators of the name are all skipped, so a name made only of separators adds
    // nothing.
    while (*start == '/' || *start == '\\')
        ++start;
    out.Append(start);
    out.Append(ending != nullptr ? ending : "");
    return out;
}

CRefString CacheFolderFor(const char* folder) { return JoinResourcePath("Cache", folder, ""); }
