// Reading and writing the record of checked pack entries, field by field, little-endian.
#include "engine/files/CheckedPacks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/files/Crc32.h"
#include "platform/files/Folder.h"
#include "platform/files/SyncWithin.h"
#include "platform/files/UserFolders.h"

namespace checked {
namespace {

constexpr unsigned char kMagic[4] = {'P', 'C', 'K', 0x01};
constexpr const char* kFileName = "checked_packs.dat";
// How long the write waits for the disk; past it the sync goes on by itself.
constexpr int kSyncMillis = 100;
// A record larger than this is not one the game wrote: 32 packs of a few thousand entries each
// take a few kilobytes.
constexpr uint64_t kMaxRecordBytes = 1u << 20;

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Reads fields in order from a buffer; `ok` turns false at the first read past its end.
struct Reader {
    const unsigned char* at;
    const unsigned char* end;
    bool ok = true;

    bool take(size_t n) {
        ok = ok && static_cast<size_t>(end - at) >= n;
        return ok;
    }
    uint64_t u(int bytes) {
        if (!take(static_cast<size_t>(bytes))) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
        at += bytes;
        return v;
    }
};

}  // namespace

bool identify(int fd, uint32_t entryCount, Identity& out) {
    if (!platform::identifyFile(fd, out)) return false;
    out.entryCount = entryCount;
    return true;
}

std::vector<PackRecord> load(const std::string& path) {
    std::vector<PackRecord> packs;
    if (path.empty()) return packs;
    // Judged by its size before it is read, never through a link or a pipe at its name.
    std::string name;
    const platform::Folder folder = platform::Folder::holding(path, name);
    std::vector<unsigned char> bytes;
    const bool read = folder.valid() && folder.readFile(name, bytes, kMaxRecordBytes) && !bytes.empty();
    // The magic, a pack count and the closing CRC-32 at the least.
    if (!read || bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return packs;
    Reader crcField{bytes.data() + bytes.size() - 4, bytes.data() + bytes.size()};
    if (crc::update(0, bytes.data(), bytes.size() - 4) != static_cast<uint32_t>(crcField.u(4))) return packs;
    Reader r{bytes.data() + sizeof kMagic, bytes.data() + bytes.size() - 4};
    const uint64_t count = r.u(4);
    for (uint64_t i = 0; r.ok && i < count; ++i) {
        PackRecord p;
        p.identity.device = r.u(8);
        p.identity.inode = r.u(8);
        p.identity.size = r.u(8);
        p.identity.modifiedNs = static_cast<int64_t>(r.u(8));
        p.identity.changedNs = static_cast<int64_t>(r.u(8));
        p.identity.entryCount = static_cast<uint32_t>(r.u(4));
        const size_t bitBytes = (static_cast<size_t>(p.identity.entryCount) + 7) / 8;
        if (!r.take(bitBytes)) break;
        p.checked.resize(p.identity.entryCount);
        for (uint32_t e = 0; e < p.identity.entryCount; ++e) p.checked[e] = (r.at[e / 8] >> (e % 8)) & 1;
        r.at += bitBytes;
        packs.push_back(std::move(p));
    }
    if (!r.ok || r.at != r.end) packs.clear();
    return packs;
}

bool save(const std::string& path, const std::vector<PackRecord>& packs) {
    if (path.empty()) return false;
    std::string out(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
    putU32(out, static_cast<uint32_t>(packs.size()));
    for (const PackRecord& p : packs) {
        putU64(out, p.identity.device);
        putU64(out, p.identity.inode);
        putU64(out, p.identity.size);
        putU64(out, static_cast<uint64_t>(p.identity.modifiedNs));
        putU64(out, static_cast<uint64_t>(p.identity.changedNs));
        putU32(out, p.identity.entryCount);
        std::string bits((static_cast<size_t>(p.identity.entryCount) + 7) / 8, '\0');
        for (uint32_t e = 0; e < p.identity.entryCount && e < p.checked.size(); ++e)
            if (p.checked[e]) bits[e / 8] = static_cast<char>(bits[e / 8] | (1 << (e % 8)));
        out += bits;
    }
    putU32(out, crc::update(0, reinterpret_cast<const unsigned char*>(out.data()), out.size()));

    // Put in place whole; a link, pipe or second name at the record's name is replaced, never
    // written through.
    std::string name;
    const platform::Folder folder = platform::Folder::holding(path, name);
    platform::Folder::ReplaceSteps steps;
    steps.sync = [](int fd) { return platform::syncWithin(fd, kSyncMillis) != platform::SyncOutcome::Failed; };
    return folder.valid() && folder.replaceFile(name, out.data(), out.size(), steps);
}

std::string recordPath() {
    if (platform::installPlaces().layout != platform::Layout::Installed) return kFileName;
    std::string folder, why;
    if (!platform::makeUserFolder(platform::UserKind::Cache, "", folder, why)) return std::string();
    return folder + kFileName;
}

}  // namespace checked
