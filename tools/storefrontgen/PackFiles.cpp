// Packs: an empty stored zip, then one entry at a time through the library's pack writer.
#include "PackFiles.h"

#include <cstdint>
#include <filesystem>

#include "ObjectFiles.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/CPackWriter.h"
#include "storefront/core/pack/ZipFormat.h"

namespace sfgen {

bool WritePack(const std::string& path, const std::vector<PackEntry>& entries, std::string& why)
{
    uint8_t end[22];
    packfmt::MakeEndRecord(end, kZipEndSignature, 0, 0, 0);
    if (!WriteFileBytes(path, std::string(reinterpret_cast<const char*>(end), sizeof end))) {
        why = "cannot write " + path;
        return false;
    }
    for (const PackEntry& entry : entries) {
        CPackWriter* writer = OpenPackWriter(path.c_str(), entry.name.c_str());
        if (writer == nullptr) {
            why = "cannot add " + entry.name + " to " + path;
            return false;
        }
        const auto size = static_cast<uint32_t>(entry.bytes.size());
        const bool wrote = writer->Write(entry.bytes.data(), size) == size;
        writer->Close();
        const bool committed = writer->Committed();
        delete writer;
        if (!wrote || !committed) {
            why = "cannot store " + entry.name + " in " + path;
            return false;
        }
    }
    // The library's writer ends a pack with its own end signature; the packs it ships carry the
    // standard one, as the updater's rebuilt packs do, so that any zip tool opens them too.
    std::string bytes;
    if (!ReadFileBytes(path, bytes) || bytes.size() < 22) {
        why = "cannot read back " + path;
        return false;
    }
    packfmt::Put32(reinterpret_cast<uint8_t*>(bytes.data() + bytes.size() - 22), kZipEndSignature);
    if (!WriteFileBytes(path, bytes)) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace sfgen
