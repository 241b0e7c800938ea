// What the part file's writer says: nothing while the file takes every block, and one line naming
// the cause when the disk refuses one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "storefront/frontend/download/PartFileWriter.h"

namespace {

// Until every accepted byte is written or a write failed, bounded generously by the wall clock.
bool settles(const CPartFileWriter& writer) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writer.Settled()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(PartFileWriterReport, NothingIsSaidWhileTheFileTakesEveryBlockAndTheCauseOnceWhenItRefuses) {
    const struct {
        const char* name;
        const char* path;
        bool fails;
    } cases[] = {
        {"a file that takes every block", "part_writer_report.part", false},
        {"a full disk", "/dev/full", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::open(c.path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        testing::internal::CaptureStderr();
        {
            CPartFileWriter writer(fd);
            const std::vector<uint8_t> block(100000, 'b');
            for (int i = 0; i < 4; ++i) {
                // One block at a time, each written before the next comes, as a slow transfer's.
                const uint32_t taken = writer.Write(block.data(), static_cast<uint32_t>(block.size()));
                EXPECT_EQ(taken, c.fails && i > 0 ? 0u : block.size()) << "block " << i;
                EXPECT_TRUE(settles(writer)) << "block " << i;
            }
            EXPECT_EQ(writer.Failed(), c.fails);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(said, "the fetched file could not be written"), c.fails ? 1u : 0u) << said;
        if (c.fails) EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    }
    ::unlink("part_writer_report.part");
}

}  // namespace
