// Storage for an image's pixels or palette indices whose allocation answers failure instead of
// ending the program: a size typed at the console must not be able to abort the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace pixel_memory {
// Zero-filled room for `count` elements of `size` bytes, or null when it cannot be had.
using Allocate = void* (*)(size_t count, size_t size);
void* allocate(size_t count, size_t size);
void release(void* memory);
// Tests stand in an allocator that fails; null puts calloc back.
void setAllocatorForTests(Allocate allocate);
}  // namespace pixel_memory

template <class T>
class PixelArray {
    static_assert(std::is_trivially_copyable_v<T>, "pixels are copied as bytes");

public:
    PixelArray() = default;
    ~PixelArray() { pixel_memory::release(data_); }
    // A copy whose memory cannot be had is empty; the copier checks size().
    PixelArray(const PixelArray& other);
    PixelArray& operator=(const PixelArray&) = delete;

    // Zero-filled room for `count` elements in place of what was held; false, and empty, when the
    // memory cannot be had.
    [[nodiscard]] bool allocate(size_t count);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

extern template class PixelArray<uint32_t>;
extern template class PixelArray<uint8_t>;
