// The part file's writer: its close never waits for the write in hand, which a stalled disk may
// hold for seconds; the writer's thread ends on its own and the file holds only whole pieces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storefront/frontend/download/PartFileWriter.h"

namespace {

std::atomic<bool> g_stalled{false};
std::atomic<bool> g_release{false};

// The disk stalls at the first write until the test lets go (or a generous wait has passed).
void StallTheDisk(uint32_t) {
    if (g_stalled.exchange(true)) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (!g_release && std::chrono::steady_clock::now() < until) ::usleep(500);
}

// Until no descriptor of this process holds the file: the writer's thread closes it as its last act
// on it, after its last write. False when one still does at the bound, which only a thread that
// hangs reaches.
bool ClosedByTheWritersThread(const std::string& path) {
    std::error_code missing;
    const std::string whole = std::filesystem::canonical(path, missing).string();
    const auto open = [&whole] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code gone;
            if (std::filesystem::read_symlink(e.path(), gone).string() == whole) return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (open() && std::chrono::steady_clock::now() < deadline) ::usleep(1000);
    return !open();
}

TEST(PartFileWriter, ACloseOrTheWritersEndReturnsWhileTheDiskStalls) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "the writer destroyed" : "the writer closed");
        const std::string path = "part_writer_" + std::to_string(destroy) + ".part";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        g_stalled = false;
        g_release = false;
        CPartFileWriter::SetWriteHookForTesting(&StallTheDisk);
        auto writer = std::make_unique<CPartFileWriter>(fd);
        const std::vector<uint8_t> bytes(1u << 20, 'w');
        ASSERT_EQ(writer->Write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
        while (!g_stalled) ::usleep(100);
        if (destroy)
            writer.reset();
        else
            writer->Close();
        EXPECT_FALSE(g_release) << "returned only once the disk was let go";
        EXPECT_TRUE(g_stalled);
        if (writer) {
            EXPECT_EQ(writer->Write(bytes.data(), 16), 0u) << "a closed writer takes nothing more";
            writer.reset();
        }
        g_release = true;
        // The thread ends on its own, its writes and their hook over before the next case stalls.
        EXPECT_TRUE(ClosedByTheWritersThread(path)) << "the writer's thread never let go of the file";
        CPartFileWriter::SetWriteHookForTesting(nullptr);
        // The file never holds more than was accepted.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 0, SEEK_END);
        EXPECT_LE(std::ftell(f), static_cast<long>(bytes.size()));
        std::fclose(f);
        ::unlink(path.c_str());
    }
}

}  // namespace
