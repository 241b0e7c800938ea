// Large blocks mapped on their own: zeroed and on a huge page's boundary, and null when the system
// cannot give one, with nothing else of the process touched.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/LargeBlocks.h"
#include "platform/Sanitizers.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

TEST(LargeBlocks, AMappedBlockIsZeroedAndStartsOnAHugePage) {
    const size_t bytes = 3 * kHugePage + 5;
    auto* block = static_cast<unsigned char*>(platform::takeLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
#if !PELMO_ADDRESS_SANITIZER && !PELMO_THREAD_SANITIZER
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u);
#endif
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    block[bytes - 1] = 1;
    platform::giveLargeBlock(block, bytes);
}

// In a child whose address space is held below the block's size: the block is refused, and a page
// of the process that stands where the size would read as an address keeps its byte.
TEST(LargeBlocks, ABlockTheSystemCannotGiveIsNullAndTouchesNothingElse) {
#if PELMO_ADDRESS_SANITIZER || PELMO_THREAD_SANITIZER
    GTEST_SKIP() << "under the sanitizers every block comes from their heap";
#endif
    constexpr size_t kBytes = size_t{1} << 30;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        void* own = ::mmap(reinterpret_cast<void*>(kBytes), 4096, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (own != reinterpret_cast<void*>(kBytes)) ::_exit(2);
        static_cast<volatile char*>(own)[0] = 7;
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0) ::_exit(3);
        const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit limit{held, held};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        if (platform::takeLargeBlock(kBytes) != nullptr) ::_exit(4);
        // Gone from the process, the page's read ends the child on a fault.
        ::_exit(static_cast<volatile char*>(own)[0] == 7 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3))
        << "the child's page or limit could not be set up";
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << "a block past the limit was given";
    EXPECT_FALSE(WIFSIGNALED(status)) << "the child's own page went with the refused block (signal "
                                      << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
