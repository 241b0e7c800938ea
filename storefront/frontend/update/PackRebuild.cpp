// The rebuilt packs: read both packs whole, merge by name without case, write one stored zip.
#include "storefront/frontend/update/PackRebuild.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CStream.h"
#include "storefront/core/files/FolderUtil.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/ZipFormat.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/OwnFiles.h"

namespace {

constexpr uint32_t kLocalHeaderBytes = 30;
constexpr uint32_t kCentralHeaderBytes = 46;
constexpr uint32_t kEndRecordBytes = 22;
constexpr const char* kLibraryName = "Ombrisk.dll";

CPackEntryRecord RecordFor(const RebuiltEntry& entry, uint32_t crc) {
    CPackEntryRecord rec;
    rec.madeBy = 42;
    rec.needed = 10;
    rec.time = entry.dosTime;
    rec.date = entry.dosDate;
    rec.crc = crc;
    rec.packedSize = rec.size = static_cast<uint32_t>(entry.data.size());
    rec.nameLength = static_cast<uint16_t>(entry.name.size());
    return rec;
}

void Append(std::vector<uint8_t>& output, const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    output.insert(output.end(), p, p + n);
}

bool ReadEntry(CPackReader& pack, const CPackEntryRecord& rec, std::vector<uint8_t>& data) {
    if (rec.method != 0 || rec.packedSize != rec.size || rec.size > staging::kMaxFileBytes) return false;
    CFileBuf file;
    if (!file.Attach(pack.OpenEntry(rec.fullName, kFileRead), kFileRead)) return false;
    data.resize(rec.size);
    const bool whole = rec.size == 0 || file.Read(data.data(), rec.size) == rec.size;
    file.Close();
    return whole && Crc32(data.data(), rec.size) == rec.crc;
}

}  // namespace

uint32_t WriteLocalEntry(std::vector<uint8_t>& output, const RebuiltEntry& entry) {
    const uint32_t crc = Crc32(entry.data.data(), static_cast<uint32_t>(entry.data.size()));
    uint8_t header[kLocalHeaderBytes];
    packfmt::MakeLocalHeader(header, 10, RecordFor(entry, crc), static_cast<uint16_t>(entry.name.size()), 0);
    Append(output, header, sizeof header);
    Append(output, entry.name.data(), entry.name.size());
    Append(output, entry.data.data(), entry.data.size());
    return crc;
}

void WriteCentralEntry(std::vector<uint8_t>& output, const RebuiltEntry& entry, uint32_t localOffset, uint32_t crc) {
    CPackEntryRecord rec = RecordFor(entry, crc);
    rec.localOffset = localOffset;
    uint8_t header[kCentralHeaderBytes];
    packfmt::Put32(header, kZipCentralSignature);
    packfmt::MakeCentral(header + 4, rec);
    Append(output, header, sizeof header);
    Append(output, entry.name.data(), entry.name.size());
}

void WriteEndRecord(std::vector<uint8_t>& output, uint32_t entryCount, uint32_t directoryOffset, bool ownSignature) {
    uint8_t record[kEndRecordBytes];
    const uint32_t directorySize = static_cast<uint32_t>(output.size()) - directoryOffset;
    packfmt::MakeEndRecord(record, ownSignature ? kZipEndSignatureQX : kZipEndSignature, entryCount, directorySize,
                           directoryOffset);
    Append(output, record, sizeof record);
}

bool BuildStoredPack(const std::vector<RebuiltEntry>& entries, std::vector<uint8_t>& output) {
    output.clear();
    uint64_t total = kEndRecordBytes;
    for (const RebuiltEntry& e : entries) {
        if (e.name.empty() || e.name.size() > 0xFFFF) return false;
        total += kLocalHeaderBytes + kCentralHeaderBytes + 2 * e.name.size() + e.data.size();
    }
    // No zip64 records here: the packs stay far below these limits.
    if (total >= 0xFFFFFFFFull || entries.size() >= 0xFFFF) return false;
    output.reserve(static_cast<size_t>(total));
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> crcs;
    for (const RebuiltEntry& e : entries) {
        offsets.push_back(static_cast<uint32_t>(output.size()));
        crcs.push_back(WriteLocalEntry(output, e));
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(output.size());
    for (size_t i = 0; i < entries.size(); ++i) WriteCentralEntry(output, entries[i], offsets[i], crcs[i]);
    WriteEndRecord(output, static_cast<uint32_t>(entries.size()), directoryOffset, false);
    return true;
}

bool ReadPackEntries(const std::string& packPath, std::vector<RebuiltEntry>& entries) {
    entries.clear();
    CPackReader pack;
    if (!pack.Open(OwnPlace(packPath).c_str(), 0, "", false, kFileVerbatim)) return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < pack.GetLoadedCount(); ++i) {
        const CPackEntryRecord* rec = pack.GetRecordInNameOrder(i);
        if (rec->refused) continue;
        const std::string name = rec->fullName;
        if (name.empty() || name.back() == '/' || name.back() == '\\') continue;  // a folder
        RebuiltEntry entry;
        entry.name = name;
        entry.dosDate = rec->date;
        entry.dosTime = rec->time;
        ok = ReadEntry(pack, *rec, entry.data);
        if (ok) entries.push_back(std::move(entry));
    }
    pack.Close();
    if (!ok) entries.clear();
    return ok;
}

bool MergePackEntries(std::vector<RebuiltEntry>& merged, std::vector<RebuiltEntry>&& patch, RebuiltEntry* library) {
    for (RebuiltEntry& p : patch) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const RebuiltEntry& e) {
            return folderutil::CompareNoCase(e.name.c_str(), p.name.c_str()) == 0;
        });
        if (same != merged.end()) *same = std::move(p);
        else merged.push_back(std::move(p));
    }
    std::sort(merged.begin(), merged.end(), [](const RebuiltEntry& a, const RebuiltEntry& b) {
        return folderutil::FoldedKey(a.name.c_str()) < folderutil::FoldedKey(b.name.c_str());
    });
    // The library is never packed.
    auto found = std::find_if(merged.begin(), merged.end(), [](const RebuiltEntry& e) {
        return folderutil::CompareNoCase(e.name.c_str(), kLibraryName) == 0;
    });
    if (found == merged.end()) return false;
    if (library) *library = std::move(*found);
    merged.erase(found);
    return true;
}

bool UnpackRedFile(const char* name, bool withLibrary) {
    const std::string base = name ? name : "";
    const std::string patchPath = "Update/" + base + ".red";
    if (!staging::FileExists(patchPath)) return true;
    std::vector<RebuiltEntry> patch;
    if (!ReadPackEntries(patchPath, patch)) {
        std::fprintf(stderr, "update: the patch '%s' is damaged\n", patchPath.c_str());
        return false;
    }
    std::vector<RebuiltEntry> merged;
    const std::string oldPath = base + ".dat";
    if (staging::FileExists(oldPath) && !ReadPackEntries(oldPath, merged)) {
        std::fprintf(stderr, "update: the pack '%s' cannot be read\n", oldPath.c_str());
        return false;
    }
    RebuiltEntry library;
    // Without the library an "Ombrisk.dll" of the patch is left out.
    if (MergePackEntries(merged, std::move(patch), &library) && withLibrary &&
        !staging::WriteFile(std::string("Update/") + kLibraryName, library.data))
        return false;
    if (merged.empty()) return false;
    std::vector<uint8_t> bytes;
    return BuildStoredPack(merged, bytes) && staging::WriteFile("Update/" + base + ".dat", bytes);
}
