// One stored entry of a pack read from its directory: each field taken at its own width, so a
// file time beside the method never makes a stored entry look compressed, and a compressed or
// damaged entry is no entry.
#include "platform/files/StoredEntry.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/VersionRecord.h"

namespace {

void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A stored-zip pack of one entry as the packs the library writes: every number little-endian, the
// file time and date filled in as a real pack has them.
std::vector<uint8_t> onePack(const std::string& name, const std::string& data, uint16_t method, uint16_t time,
                             uint16_t date) {
    std::vector<uint8_t> pack;
    put(pack, 0x04034B50, 4);
    put(pack, 10, 2);
    put(pack, 0, 2);
    put(pack, method, 2);
    put(pack, time, 2);
    put(pack, date, 2);
    put(pack, 0, 4);  // the CRC is not looked at by this reader
    put(pack, static_cast<uint32_t>(data.size()), 4);
    put(pack, static_cast<uint32_t>(data.size()), 4);
    put(pack, static_cast<uint32_t>(name.size()), 2);
    put(pack, 0, 2);
    pack.insert(pack.end(), name.begin(), name.end());
    pack.insert(pack.end(), data.begin(), data.end());
    const uint32_t directoryAt = static_cast<uint32_t>(pack.size());
    put(pack, 0x02014B50, 4);
    put(pack, 42, 2);
    put(pack, 10, 2);
    put(pack, 0, 2);
    put(pack, method, 2);
    put(pack, time, 2);
    put(pack, date, 2);
    put(pack, 0, 4);
    put(pack, static_cast<uint32_t>(data.size()), 4);
    put(pack, static_cast<uint32_t>(data.size()), 4);
    put(pack, static_cast<uint32_t>(name.size()), 2);
    put(pack, 0, 2);
    put(pack, 0, 2);
    put(pack, 0, 2);
    put(pack, 0, 2);
    put(pack, 0, 4);
    put(pack, 0, 4);
    pack.insert(pack.end(), name.begin(), name.end());
    const uint32_t directorySize = static_cast<uint32_t>(pack.size()) - directoryAt;
    put(pack, 0x06054B50, 4);
    put(pack, 0, 2);
    put(pack, 0, 2);
    put(pack, 1, 2);
    put(pack, 1, 2);
    put(pack, directorySize, 4);
    put(pack, directoryAt, 4);
    put(pack, 0, 2);
    return pack;
}

// The pack behind a descriptor, as the readers get it.
int packFile(const std::vector<uint8_t>& pack) {
    const int fd = ::memfd_create("pack", MFD_CLOEXEC);
    if (fd >= 0 && ::write(fd, pack.data(), pack.size()) != static_cast<ssize_t>(pack.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(StoredEntry, AStoredEntryReadsWhateverTimeItCarries) {
    constexpr const char* kEntry = "Resources/Kelvane.version.txt";
    const std::string record = "CAssetVersionInfo\n{\nVersion Number=7\n}\n";
    struct Case {
        const char* name;
        uint16_t method, time, date;
        bool read;
    };
    const Case cases[] = {
        {"no time", 0, 0, 0, true},
        {"a time whose low byte is set", 0, 0x6D2A, 0x5A8E, true},
        {"a time of one second's step", 0, 0x0001, 0x0021, true},
        {"deflated", 8, 0x6D2A, 0x5A8E, false},
        {"a method past 255", 0x100, 0, 0, false},
    };
    for (const Case& c : cases) {
        const int fd = packFile(onePack(kEntry, record, c.method, c.time, c.date));
        ASSERT_GE(fd, 0);
        const uint64_t size = static_cast<uint64_t>(::lseek(fd, 0, SEEK_END));
        std::string out;
        EXPECT_EQ(platform::readStoredEntry(fd, size, "resources\\KELVANE.version.txt", 4096, out), c.read) << c.name;
        if (c.read) EXPECT_EQ(out, record) << c.name;
        int32_t version = 0;
        EXPECT_EQ(platform::readPackVersion(fd, size, kEntry, version), c.read) << c.name;
        if (c.read) EXPECT_EQ(version, 7) << c.name;
        ::close(fd);
    }
}

// A pack written by another tool may store its names with '\': the entry is found by either
// separator in either name, without regard to case, and only by its whole name.
TEST(StoredEntry, AnEntryIsFoundByEitherSeparatorAndAnyCase) {
    const std::string data = "CAssetVersionInfo\n{\nVersion Number=9\n}\n";
    const struct {
        const char* stored;
        const char* asked;
        bool found;
    } cases[] = {
        {"Resources/Kelvane.version.txt", "resources\\KELVANE.version.txt", true},
        {"Resources\\Kelvane.version.txt", "Resources/Kelvane.version.txt", true},
        {"RESOURCES\\KELVANE.VERSION.TXT", "resources/kelvane.version.txt", true},
        {"Resources\\Kelvane.version.txt", "Resources\\Kelvane.version.txt", true},
        {"Resources/Other.version.txt", "Resources/Kelvane.version.txt", false},
        {"Resources/Kelvane.version.txt.old", "Resources/Kelvane.version.txt", false},
        {"Resources/Kelvane.version.tx", "Resources/Kelvane.version.txt", false},
    };
    for (const auto& c : cases) {
        const int fd = packFile(onePack(c.stored, data, 0, 0, 0));
        ASSERT_GE(fd, 0);
        const uint64_t size = static_cast<uint64_t>(::lseek(fd, 0, SEEK_END));
        std::string out;
        EXPECT_EQ(platform::readStoredEntry(fd, size, c.asked, 4096, out), c.found) << c.stored << " as " << c.asked;
        EXPECT_EQ(out, c.found ? data : "") << c.stored << " as " << c.asked;
        ::close(fd);
    }
}
}  // namespace
