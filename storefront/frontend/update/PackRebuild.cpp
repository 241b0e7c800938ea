// The rebuilt packs: read both packs whole, merge by name without case, write one stored zip.
#include "storefront/frontend/update/PackRebuild.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "storefront/core/files/FolderUtil.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/ZipFormat.h"
#include "storefront/frontend/update/DownloadedPack.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/frontend/update/OwnFiles.h"

namespace {

// Sizes of the zip local header, central directory header and end record without a trailing
// comment; BuildStoredPack sizes its output from them and ParsePackEntries steps over records with
// them.
constexpr uint32_t kLocalHeaderBytes = 30;
constexpr uint32_t kCentralHeaderBytes = 46;
constexpr uint32_t kEndRecordBytes = 22;
constexpr const char* kLibraryName = "Ombrisk.dll";

// Entries are stored without compression, so the packed size equals the data size; the 16-bit name
// length is truncated here, which is why BuildStoredPack refuses names over 0xFFFF bytes before
// any record is made.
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


}  // namespace

// The CRC is returned so the matching central entry reuses it instead of hashing the data a second
// time.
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
    // The signature fills the first 4 bytes and MakeCentral the remaining 42 of the 46-byte
    // header.
    packfmt::Put32(header, kZipCentralSignature);
    packfmt::MakeCentral(header + 4, rec);
    Append(output, header, sizeof header);
    Append(output, entry.name.data(), entry.name.size());
}

void WriteEndRecord(std::vector<uint8_t>& output, uint32_t entryCount, uint32_t directoryOffset, bool ownSignature) {
    uint8_t record[kEndRecordBytes];
    // The directory size is everything appended since the directory began, so this must follow the
    // last central entry directly: local entries ending at 100 and a 60-byte directory leave 160
    // bytes, giving a size of 60.
    const uint32_t directorySize = static_cast<uint32_t>(output.size()) - directoryOffset;
    packfmt::MakeEndRecord(record, ownSignature ? kZipEndSignatureQX : kZipEndSignature, entryCount, directorySize,
                           directoryOffset);
    Append(output, record, sizeof record);
}

bool BuildStoredPack(const std::vector<RebuiltEntry>& entries, std::vector<uint8_t>& output) {
    output.clear();
    // The exact size is summed before anything is written: each name appears twice (local and
    // central). One entry named "a.txt" with 10 bytes of data gives 30+46+10+10+22 = 118. An empty
    // list yields a 22-byte pack with no entries.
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
        // Each entry's offset is taken before its local header is appended, so the central entry
        // can point back at it.
        offsets.push_back(static_cast<uint32_t>(output.size()));
        crcs.push_back(WriteLocalEntry(output, e));
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(output.size());
    for (size_t i = 0; i < entries.size(); ++i) WriteCentralEntry(output, entries[i], offsets[i], crcs[i]);
    WriteEndRecord(output, static_cast<uint32_t>(entries.size()), directoryOffset, false);
    return true;
}

bool ParsePackEntries(const std::vector<uint8_t>& pack, std::vector<RebuiltEntry>& entries) {
    entries.clear();
    uint64_t unpacked = 0;
    std::string why;
    // The walk alone: what a staging may store is judged by its caller.
    if (!downloadedpack::Check(pack, unpacked, why, downloadedpack::kMaxBundleBytes)) return false;
    // Check has walked the directory: every record and every entry's data lie inside the pack.
    const size_t endAt = pack.size() - kEndRecordBytes;
    size_t at = packfmt::Get32(&pack[endAt + 16]);
    while (at + 4 <= endAt && packfmt::Get32(&pack[at]) == kZipCentralSignature) {
        const uint8_t* c = &pack[at];
        const uint16_t nameLength = packfmt::Get16(c + 28);
        const uint32_t size = packfmt::Get32(c + 24);
        const uint32_t localAt = packfmt::Get32(c + 42);
        std::string name(reinterpret_cast<const char*>(c + kCentralHeaderBytes), nameLength);
        // The position advances past name, extra field and comment before any entry is skipped, so
        // skipped entries do not stall the walk.
        at += kCentralHeaderBytes + nameLength + packfmt::Get16(c + 30) + packfmt::Get16(c + 32);
        // Names the pack reader refuses, and folders, hold no file.
        if (name.empty() || name.find('\0') != std::string::npos || packfmt::IsUnsafeName(name.c_str()) ||
            name.back() == '/' || name.back() == '\\')
            continue;
        // The local header is read for its own name and extra lengths, which may differ from the
        // central entry's, to find where the data begins; dataAt is summed in 64 bits.
        if (size > staging::kMaxFileBytes || localAt + kLocalHeaderBytes > pack.size() ||
            packfmt::Get32(&pack[localAt]) != kZipLocalSignature)
            return false;
        const uint64_t dataAt = static_cast<uint64_t>(localAt) + kLocalHeaderBytes + packfmt::Get16(&pack[localAt + 26]) +
                                packfmt::Get16(&pack[localAt + 28]);
        if (dataAt + size > pack.size()) return false;
        RebuiltEntry entry;
        entry.name = std::move(name);
        entry.dosTime = packfmt::Get16(c + 12);
        entry.dosDate = packfmt::Get16(c + 14);
        entry.data.assign(pack.begin() + static_cast<std::ptrdiff_t>(dataAt),
                          pack.begin() + static_cast<std::ptrdiff_t>(dataAt + size));
        // One entry whose data fails its CRC fails the whole pack, not just that entry.
        if (Crc32(entry.data.data(), size) != packfmt::Get32(c + 16)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

bool ReadPackEntries(const std::string& packPath, std::vector<RebuiltEntry>& entries) {
    entries.clear();
    std::vector<uint8_t> pack;
    if (!staging::ReadFile(packPath, pack)) return false;
    const bool ok = ParsePackEntries(pack, entries);
    // Cleared on failure so a caller never works on part of a pack.
    if (!ok) entries.clear();
    return ok;
}

bool MergePackEntries(std::vector<RebuiltEntry>& merged, std::vector<RebuiltEntry>&& patch, RebuiltEntry* library) {
    for (RebuiltEntry& p : patch) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const RebuiltEntry& e) {
            return folderutil::CompareNoCase(e.name.c_str(), p.name.c_str()) == 0;
        });
        // The patch's entry replaces the old one in place; two patch entries with the same name
        // leave the later one, since the first was already added to merged.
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
    // A null name gives an empty base, so the paths become "Update/.red" and ".dat".
    const std::string base = name ? name : "";
    const std::string patchPath = "Update/" + base + ".red";
    if (!staging::FileExists(patchPath)) return true;
    std::vector<RebuiltEntry> patch;
    // A read a stop cut short says nothing of the file.
    if (!ReadPackEntries(patchPath, patch)) {
        if (!StagingStopAsked()) std::fprintf(stderr, "update: the patch '%s' is damaged\n", patchPath.c_str());
        return false;
    }
    std::vector<RebuiltEntry> merged;
    const std::string oldPath = base + ".dat";
    // Without an old pack the merge starts empty and the rebuilt pack holds only the patch's
    // files.
    if (staging::FileExists(oldPath) && !ReadPackEntries(oldPath, merged)) {
        if (!StagingStopAsked()) std::fprintf(stderr, "update: the pack '%s' cannot be read\n", oldPath.c_str());
        return false;
    }
    RebuiltEntry library;
    // Without the library an "Ombrisk.dll" of the patch is left out.
    if (MergePackEntries(merged, std::move(patch), &library) && withLibrary &&
        !staging::WriteFile(std::string("Update/") + kLibraryName, library.data))
        return false;
    // For example a patch holding only "Ombrisk.dll" with no old pack: the library may be staged,
    // but no pack is written.
    if (merged.empty()) return false;
    std::vector<uint8_t> bytes;
    // The pack is written last, after any staged library.
    return BuildStoredPack(merged, bytes) && staging::WriteFile("Update/" + base + ".dat", bytes);
}
