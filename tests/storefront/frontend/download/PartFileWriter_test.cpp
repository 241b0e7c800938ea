// The part file's writer: its close never waits for the write in hand, which a stalled disk may
// hold for seconds; the writer's thread ends on its own and the file holds only whole pieces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!g_release && std::chrono::steady_clock::now() < until) ::usleep(500);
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
        CPartFileWriter::SetWriteHookForTesting(nullptr);
        // The thread ends on its own; the file never holds more than was accepted.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 0, SEEK_END);
        EXPECT_LE(std::ftell(f), static_cast<long>(bytes.size()));
        std::fclose(f);
        ::unlink(path.c_str());
    }
}

}  // namespace
