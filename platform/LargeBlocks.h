// Blocks of many megabytes that are filled in no order, or all at once: mapped on their own, in huge
// pages where the system grants them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace platform {

// Zeroed memory of `bytes`, or null when none can be had. From a huge page's size up it is a
// mapping of its own, offered to the kernel for huge pages: a fresh block then faults in 2 MB steps
// rather than 4 KB ones (each fault costs microseconds, more under virtualisation), and one filled
// in no order misses the address cache far less. Smaller blocks come from the heap. Pages never
// written cost no memory either way. Under the sanitizers every block comes from the heap.
void* takeLargeBlock(size_t bytes);
// Gives back a block of takeLargeBlock(bytes).
void giveLargeBlock(void* block, size_t bytes);

// For containers of such blocks. Out of memory ends the program, as a failed allocation does.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(size_t n) {
        void* block = takeLargeBlock(n * sizeof(T));
        if (!block) std::abort();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) { giveLargeBlock(block, n * sizeof(T)); }
    // An element added without a value (a resize) is left as the block holds it: zero in a fresh
    // block, already; a container grown to be read into is then not written twice. (One grown
    // again after it shrank sees its old bytes.)
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace platform
