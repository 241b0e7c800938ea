// Pixel storage through calloc (or the tests' stand-in), each request checked.
#include "engine/scene/PixelArray.h"

#include <cstdlib>
#include <cstring>

namespace pixel_memory {
namespace {
// Null means calloc is used; only setAllocatorForTests changes it, and passing null restores
// calloc.
Allocate g_allocate = nullptr;
}  // namespace

void* allocate(size_t count, size_t size) {
    // A zero count answers null before any allocator is asked, so calloc's implementation-defined
    // result for zero never reaches a caller.
    if (count == 0) return nullptr;
    return g_allocate ? g_allocate(count, size) : std::calloc(count, size);
}

void release(void* memory) { std::free(memory); }

void setAllocatorForTests(Allocate allocate) { g_allocate = allocate; }
}  // namespace pixel_memory

template <class T>
PixelArray<T>::PixelArray(const PixelArray& other) {
    // This calls the member allocate, which leaves the copy empty with data_ null when memory
    // cannot be had, so nothing is copied.
    if (other.size_ == 0 || !allocate(other.size_)) return;
    std::memcpy(data_, other.data_, other.size_ * sizeof(T));
}

template <class T>
bool PixelArray<T>::allocate(size_t count) {
    // The old block is released before the new request, so a failure leaves the array empty, not
    // holding its former pixels.
    pixel_memory::release(data_);
    data_ = nullptr;
    size_ = 0;
    if (count == 0) return true;
    data_ = static_cast<T*>(pixel_memory::allocate(count, sizeof(T)));
    if (!data_) return false;
    size_ = count;
    return true;
}

// These match the header's extern declarations, so these two element types are the only ones
// built.
template class PixelArray<uint32_t>;
template class PixelArray<uint8_t>;
