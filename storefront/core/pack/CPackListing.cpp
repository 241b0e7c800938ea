// Offering a pack's entries to folder enumeration.
#include <algorithm>
#include <string>

#include "storefront/core/files/CFileSpec.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/files/FolderUtil.h"

using folderutil::CompareNoCase;
using folderutil::CompareNoCaseN;

namespace {

// Needs a dot right before the extension. For "b.txt" with "txt", the length 5 is at least 4, and
// the dot at index 1 leads to a case-blind compare of "txt".
bool EndsWithExtension(const char* name, const CRefString& extension) {
    const size_t length = std::char_traits<char>::length(name);
    const uint32_t extLength = extension.Length();
    if (length < extLength + 1) return false;
    const char* dot = name + length - extLength - 1;
    return *dot == '.' && CompareNoCase(dot + 1, extension.c_str()) == 0;
}

// With recursion 1, entries below a folder whose name begins with "-" are left out.
bool PassesDashFolder(const char* below) {
    // Only components followed by a separator are tested. So "-x/a.txt" fails while "a/-b.txt"
    // passes: the file name itself may begin with a dash.
    const char* component = below;
    for (const char* p = below; *p; ++p) {
        if (*p != '/' && *p != '\\') continue;
        if (*component == '-') return false;
        component = p + 1;
    }
    return true;
}

}  // namespace

void CPackReader::ListEntries(CFileVisitor& visitor, const CFileSpec& spec) {
    EnsureLoaded();
    std::string folder(spec.GetFolder().c_str());
    for (char& c : folder)
        if (c == '\\') c = '/';
    // Only the common length of the spec's folder and the mount prefix is compared, so a folder
    // above the prefix still reaches the entries. A mismatch there means no entry of this pack can
    // lie below the folder.
    const uint32_t shorter = static_cast<uint32_t>(std::min(folder.size(), m_prefix.size()));
    if (CompareNoCaseN(folder.c_str(), m_prefix.c_str(), shorter) != 0) return;
    const uint32_t folderLength = static_cast<uint32_t>(folder.size());
    const uint32_t recursion = spec.GetFlags();
    const CRefString& base = spec.GetBaseName();

    for (uint32_t e = 0; e < spec.GetExtensionCount(); ++e) {
        const CRefString& extension = spec.GetExtension(e);
        // The name index is sorted without case, so every name beginning with the folder follows
        // its lower bound in one run. The first name outside the folder ends the search.
        for (uint32_t i = static_cast<uint32_t>(LowerBound(folder.c_str())); i < m_count; ++i) {
            CPackEntryRecord& rec = *m_records[m_index[i]];
            if (CompareNoCaseN(rec.fullName, folder.c_str(), folderLength) != 0) break;
            if (rec.refused) continue;
            const char* below = rec.fullName + folderLength;
            if (spec.GetKind() == 0) {
                if (!extension.IsEmpty() && !EndsWithExtension(rec.fullName, extension)) continue;
                if (recursion == 1 && !PassesDashFolder(below)) continue;
                const char* name = spec.GetBareNames() ? GetFileNamePart(rec.fullName) : rec.fullName;
                // listed records whether this listing offered the entry. OpenEntry with
                // kFileListedOnly refuses entries whose flag is 0.
                rec.listed = AddIfAbsent(visitor, name, rec.size, DosTimeToFileTime(rec.date, rec.time)) ? 1 : 0;
                continue;
            }
            // Folders: each component of the entry's folder below the file spec's folder.
            const uint32_t folderPart = folderutil::FolderPartLength(below);
            std::string previous;
            uint32_t start = 0;
            for (uint32_t p = 0; p < folderPart; ++p) {
                if (below[p] != '/' && below[p] != '\\') continue;
                const std::string component(below + start, p - start);
                start = p + 1;
                if (component.empty()) continue;
                if (CompareNoCaseN(component.c_str(), base.c_str(), base.Length()) == 0) {
                    const std::string offered =
                        spec.GetBareNames() ? component : std::string(rec.fullName, folderLength + p);
                    if (offered != previous) AddIfAbsent(visitor, offered.c_str(), 0, 0);
                    previous = offered;
                }
                // Recursion 0 offers folders at every depth. Recursion 1 offers a dash folder but
                // nothing below it, so "x/-y/z/f" offers x and -y. Any other value offers only the
                // first component.
                if (recursion != 0 && recursion != 1) break;
                if (recursion == 1 && component[0] == '-') break;
            }
        }
    }
}
