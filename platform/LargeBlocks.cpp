// Large blocks mapped on their own, aligned to and advised for huge pages.
#include "platform/LargeBlocks.h"

#include "platform/Sanitizers.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Under the sanitizers every block comes from their heap, which checks each access against its
// bounds; a mapping of its own is checked by nothing.
#if PELMO_ADDRESS_SANITIZER || PELMO_THREAD_SANITIZER
constexpr size_t kMapFrom = SIZE_MAX;
#else
constexpr size_t kMapFrom = kHugePage;
#endif

size_t mappedBytes(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* takeLargeBlock(size_t bytes) {
    if (bytes < kMapFrom) return std::calloc(bytes ? bytes : 1, 1);
    // Mapped one huge page over, then trimmed to start on a huge page's boundary (a huge page
    // backs only an aligned 2 MB of the mapping).
    const size_t size = mappedBytes(bytes);
    void* at = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(at);
    const uintptr_t aligned = (raw + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > raw) ::munmap(at, aligned - raw);
    ::munmap(reinterpret_cast<void*>(aligned + size), raw + kHugePage - aligned);
    // Advice only: a kernel without huge pages refuses it and the block works as before.
    (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void giveLargeBlock(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < kMapFrom)
        std::free(block);
    else
        ::munmap(block, mappedBytes(bytes));
}

}  // namespace platform
