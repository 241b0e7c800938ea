// The heap's steps and its huge-page advice, set once by the program's entry.
#include "platform/HeapTuning.h"

#include "platform/Sanitizers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

#if PELMO_ADDRESS_SANITIZER || PELMO_THREAD_SANITIZER
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif

constexpr size_t kHugePage = size_t{2} << 20;
// Blocks below this size come from the heap: a game picture or sound is at most a few megabytes.
constexpr int kMapThreshold = 32 << 20;
// The heap grows by at least this much at a time, and gives memory back only past twice that.
constexpr int kGrowStep = 64 << 20;

}  // namespace

void prepareHeapForLoading() {
    if (!kOwnAllocator) return;
    static bool done = false;
    if (done) return;
    done = true;
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TOP_PAD, kGrowStep);
    mallopt(M_TRIM_THRESHOLD, 2 * kGrowStep);
    // One block larger than the free room at the heap's top makes it grow by the step now; the
    // region it grows into is what start-up fills.
    const size_t room = mallinfo2().keepcost;
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* probe = std::malloc(room + (size_t{1} << 20));
    // Kept in sight of the compiler, which may otherwise drop an unused block and its free.
    asm volatile("" : : "r"(probe) : "memory");
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(probe);
    if (before == static_cast<uintptr_t>(-1) || after <= before) return;
    const uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = after & ~(kHugePage - 1);
    // Advice only: a kernel without huge pages refuses it and the heap works as before.
    if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace platform
