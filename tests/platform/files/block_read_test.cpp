// Reading a file from outside in blocks: its size judged before any read, a file cut or grown
// between two blocks a clean failure (never a fault, as a mapping gave), a stop answered between
// blocks, and anything but a plain file at the name passed over.
#include "platform/files/BlockRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/Folder.h"
#include "tests/PlantedCases.h"
#include "tests/ScratchFolderTest.h"

namespace {

constexpr size_t kBlock = platform::kReadBlockBytes;

class BlockRead : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        folder_ = platform::Folder::open(root_.string());
        ASSERT_TRUE(folder_.valid());
    }
    // `size` bytes of a pattern no two blocks share.
    std::string pattern(size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / kBlock) & 0xFF);
        return bytes;
    }
    platform::Folder folder_;
};

TEST_F(BlockRead, EverySizeReadsWholeAndTheSameEitherWay) {
    for (const size_t size : {size_t{0}, size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17}) {
        const std::string bytes = pattern(size);
        planted::writeAll(at("f.bin"), bytes);
        platform::BlockFile file;
        ASSERT_TRUE(file.open(folder_, "f.bin", size)) << size;
        EXPECT_EQ(file.size(), size);
        std::vector<uint8_t> whole;
        ASSERT_TRUE(file.readAll(whole)) << size;
        EXPECT_EQ(std::string(whole.begin(), whole.end()), bytes) << size;
        std::string walked;
        size_t blocks = 0;
        ASSERT_TRUE(file.forEachBlock([&](const uint8_t* b, size_t n) {
            EXPECT_LE(n, kBlock);
            walked.append(reinterpret_cast<const char*>(b), n);
            ++blocks;
            return true;
        })) << size;
        EXPECT_EQ(walked, bytes) << size;
        EXPECT_EQ(blocks, (size + kBlock - 1) / kBlock) << size;
        EXPECT_EQ(file.failure(), platform::ReadFailure::None);
    }
}

TEST_F(BlockRead, ASizeOverTheLimitIsRefusedBeforeAnythingIsRead) {
    // Sparse: a planted file of 4 GiB costs a look, never a read.
    const int fd = ::open(at("Ombrisk.dll").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 32), 0);
    ::close(fd);
    platform::BlockFile file;
    EXPECT_FALSE(file.open(folder_, "Ombrisk.dll", uint64_t{128} << 20));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(file.failure(), platform::ReadFailure::TooLarge);
    EXPECT_FALSE(file.valid());
    // Within a limit that takes it, the first bytes are read alone.
    ASSERT_TRUE(file.open(folder_, "Ombrisk.dll", uint64_t{1} << 33));
    static constexpr uint8_t kPack[] = {'P', 'K', 3, 4};
    EXPECT_FALSE(file.startsWith(kPack, sizeof kPack));
    planted::writeAll(at("Kelvane.dat"), std::string("PK\x03\x04rest", 8));
    ASSERT_TRUE(file.open(folder_, "Kelvane.dat", 64));
    EXPECT_TRUE(file.startsWith(kPack, sizeof kPack));
}

TEST_F(BlockRead, AFileCutOrGrownBetweenBlocksFailsCleanly) {
    struct Case {
        const char* name;
        off_t to;  // the file's size after the first block
    };
    const Case cases[] = {
        {"cut at the block's end", off_t(kBlock)},
        {"cut inside the next block", off_t(kBlock + kBlock / 2)},
        // The last block's read comes back short: the rest is asked where the short read ended.
        {"cut inside the last block", off_t(2 * kBlock + kBlock / 2)},
        {"cut to nothing", 0},
        {"cut by one byte", off_t(3 * kBlock - 1)},
        {"grown by one byte", off_t(3 * kBlock + 1)},
    };
    for (const bool whole : {true, false}) {
        for (const Case& c : cases) {
            planted::writeAll(at("Ombrisk.dll"), pattern(3 * kBlock));
            platform::BlockFile file;
            ASSERT_TRUE(file.open(folder_, "Ombrisk.dll", 3 * kBlock));
            int asked = 0;
            const platform::StopCheck cut = [&] {
                if (++asked == 2) EXPECT_EQ(::truncate(at("Ombrisk.dll").c_str(), c.to), 0);
                return false;
            };
            std::vector<uint8_t> out;
            const bool read = whole ? file.readAll(out, cut) : file.forEachBlock([](const uint8_t*, size_t) { return true; }, cut);
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(file.failure(), platform::ReadFailure::Changed) << c.name;
            EXPECT_EQ(errno, ESTALE) << c.name;
            EXPECT_TRUE(out.empty()) << c.name;
        }
    }
}

TEST_F(BlockRead, AStopIsAnsweredBetweenBlocks) {
    planted::writeAll(at("Ombrisk.dll"), pattern(4 * kBlock));
    for (const int stopAt : {1, 2, 4, 5}) {
        platform::BlockFile file;
        ASSERT_TRUE(file.open(folder_, "Ombrisk.dll", 4 * kBlock));
        int asked = 0;
        size_t consumed = 0;
        EXPECT_FALSE(file.forEachBlock(
            [&](const uint8_t*, size_t n) {
                consumed += n;
                return true;
            },
            [&] { return ++asked == stopAt; }))
            << stopAt;
        EXPECT_EQ(file.failure(), platform::ReadFailure::Stopped) << stopAt;
        EXPECT_EQ(errno, ECANCELED);
        // Asked before each block: no block is read after the stop.
        EXPECT_EQ(consumed, size_t(stopAt - 1) * kBlock) << stopAt;
        std::vector<uint8_t> out;
        asked = 0;
        EXPECT_FALSE(file.readAll(out, [&] { return ++asked == stopAt; })) << stopAt;
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(BlockRead, OnlyAPlainFileAtTheNameIsRead) {
    for (const planted::Plant p : planted::kAll) {
        const std::string name = std::string("planted-") + planted::nameOf(p);
        int socketFd = -1;
        planted::writeAll(at("outside"), "outside");
        if (!planted::plant(p, at(name), at("outside"), &socketFd)) continue;
        platform::BlockFile file;
        const bool opened = file.open(folder_, name, 1 << 20);
        if (socketFd >= 0) ::close(socketFd);
        // A second name of a file is a plain file at the name, as one the player cannot read is
        // (only root reads it); nothing else is opened.
        if (p == planted::Plant::HardLink || (p == planted::Plant::UnreadableFile && ::geteuid() == 0)) {
            EXPECT_TRUE(opened) << planted::nameOf(p);
            continue;
        }
        EXPECT_FALSE(opened) << planted::nameOf(p);
        EXPECT_EQ(file.failure(), p == planted::Plant::UnreadableFile ? platform::ReadFailure::Error
                                                                       : platform::ReadFailure::NotAFile)
            << planted::nameOf(p);
    }
    platform::BlockFile file;
    EXPECT_FALSE(file.open(folder_, "missing", 1));
    EXPECT_EQ(file.failure(), platform::ReadFailure::Missing);
}

// The bytes read into sealed memory are the file's as read, and nothing can change them after.
TEST_F(BlockRead, ASealedReadHoldsTheFileAndTakesNoChange) {
    for (const size_t size : {size_t{0}, size_t{1}, kBlock + 1, 3 * kBlock + 17}) {
        const std::string bytes = pattern(size);
        planted::writeAll(at("f.bin"), bytes);
        platform::BlockFile file;
        ASSERT_TRUE(file.open(folder_, "f.bin", size)) << size;
        platform::SealedBytes sealed = file.readSealed("f.bin");
        ASSERT_TRUE(sealed.valid()) << size;
        ASSERT_EQ(sealed.size(), size);
        // The file changes after; the sealed bytes do not, and refuse every change.
        planted::writeAll(at("f.bin"), "other");
        std::string held(size, '\0');
        EXPECT_EQ(::pread(sealed.fd(), held.data(), size, 0), ssize_t(size)) << size;
        EXPECT_EQ(held, bytes) << size;
        const int seals = ::fcntl(sealed.fd(), F_GET_SEALS);
        EXPECT_EQ(seals & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL),
                  F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) << size;
        EXPECT_EQ(::pwrite(sealed.fd(), "x", 1, 0), -1) << size;
        EXPECT_NE(::ftruncate(sealed.fd(), off_t(size) + 1), 0) << size;
        EXPECT_NE(::fcntl(sealed.fd(), F_ADD_SEALS, 0), 0) << "no seal can be taken away or added: " << size;
    }
    // A file cut while it is read gives no sealed bytes.
    planted::writeAll(at("f.bin"), pattern(3 * kBlock));
    platform::BlockFile file;
    ASSERT_TRUE(file.open(folder_, "f.bin", 3 * kBlock));
    int calls = 0;
    const platform::SealedBytes cut = file.readSealed("f.bin", [&] {
        if (++calls == 2) EXPECT_EQ(::truncate(at("f.bin").c_str(), 10), 0);
        return false;
    });
    EXPECT_FALSE(cut.valid());
    EXPECT_EQ(file.failure(), platform::ReadFailure::Changed);
}

TEST_F(BlockRead, AFilesIdentityChangesWithItsContentOrItsPlace) {
    planted::writeAll(at("f.bin"), "one");
    const auto identityOf = [&] {
        platform::BlockFile file;
        platform::FileIdentity id;
        EXPECT_TRUE(file.open(folder_, "f.bin", 100) && file.identity(id));
        return id;
    };
    const platform::FileIdentity first = identityOf();
    EXPECT_NE(first.inode, 0u);
    EXPECT_EQ(identityOf(), first) << "unchanged";
    {
        const int fd = ::open(at("f.bin").c_str(), O_WRONLY | O_APPEND);
        ASSERT_EQ(::write(fd, "two", 3), 3);
        ::close(fd);
    }
    const platform::FileIdentity rewritten = identityOf();
    EXPECT_NE(rewritten, first) << "written to in place";
    EXPECT_EQ(rewritten.inode, first.inode);
    planted::writeAll(at("g.bin"), "two");
    ASSERT_EQ(::rename(at("g.bin").c_str(), at("f.bin").c_str()), 0);
    EXPECT_NE(identityOf(), rewritten) << "another file at the name";
}

}  // namespace
