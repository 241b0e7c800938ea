// The checks of downloaded packs: one walk over the central directory, field by field.
#include "storefront/frontend/update/DownloadedPack.h"

#include <algorithm>
#include <utility>

#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/ZipFormat.h"

namespace downloadedpack {

namespace {

constexpr size_t kEndRecordBytes = 22;
constexpr size_t kCentralBytes = 46;
constexpr size_t kLocalBytes = 30;

bool Fail(std::string& why, const char* reason) {
    why = reason;
    return false;
}

}  // namespace

bool Check(const std::vector<uint8_t>& pack, uint64_t& unpacked, std::string& why, uint64_t limit) {
    if (pack.size() < kEndRecordBytes) return Fail(why, "it is too short to be a pack");
    const size_t endAt = pack.size() - kEndRecordBytes;
    const uint32_t endSignature = packfmt::Get32(&pack[endAt]);
    if (endSignature != kZipEndSignature && endSignature != kZipEndSignatureQX)
        return Fail(why, "it has no end record where a pack has it");
    // The reader would take its directory from a zip64 record; no update needs one.
    if (endAt >= packfmt::kZip64LocatorSize &&
        packfmt::Get32(&pack[endAt - packfmt::kZip64LocatorSize]) == packfmt::kZip64LocatorSignature)
        return Fail(why, "it carries zip64 records");
    const uint32_t directoryAt = packfmt::Get32(&pack[endAt + 16]);
    if (directoryAt > endAt) return Fail(why, "its directory lies outside it");
    // Every central record the reader could take, and more: the walk ignores the stated count.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    size_t at = directoryAt;
    while (at + 4 <= endAt && packfmt::Get32(&pack[at]) == kZipCentralSignature) {
        if (at + kCentralBytes > endAt) return Fail(why, "a directory entry is cut short");
        const uint8_t* c = &pack[at];
        const uint16_t method = packfmt::Get16(c + 10);
        const uint32_t packedSize = packfmt::Get32(c + 20);
        const uint32_t size = packfmt::Get32(c + 24);
        const uint16_t nameLength = packfmt::Get16(c + 28);
        const uint16_t extraLength = packfmt::Get16(c + 30);
        const uint16_t commentLength = packfmt::Get16(c + 32);
        const uint32_t localAt = packfmt::Get32(c + 42);
        if (method != 0) return Fail(why, "it holds compressed entries; only stored entries are accepted");
        if (packedSize != size) return Fail(why, "an entry's sizes disagree");
        const uint64_t dataEnd = static_cast<uint64_t>(localAt) + kLocalBytes + nameLength + size;
        if (dataEnd > directoryAt) return Fail(why, "an entry's data lies outside it");
        spans.emplace_back(localAt, dataEnd);
        unpacked += size;
        if (unpacked > limit) return Fail(why, "it unpacks to more than an update may hold");
        at += kCentralBytes + nameLength + extraLength + commentLength;
    }
    if (at > endAt) return Fail(why, "a directory entry is cut short");
    // Entries that share stored bytes would make a small file unpack to any size.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return Fail(why, "two of its entries share stored bytes");
    return true;
}

}  // namespace downloadedpack
