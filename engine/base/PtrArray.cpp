// PtrArray growth and shrink by the step.
#include "engine/base/PtrArray.h"

#include <cstdlib>
#include <cstring>

PtrArray::~PtrArray() { std::free(items_); }

void PtrArray::grow() {
    // Each growth copies the old entries into a fresh zeroed block one step larger. Running out of
    // memory ends the program.
    int32_t cap = capacity_ + step_;
    auto** fresh = static_cast<void**>(std::calloc(static_cast<size_t>(cap), sizeof(void*)));
    if (!fresh) std::abort();
    if (items_) std::memcpy(fresh, items_, static_cast<size_t>(capacity_) * sizeof(void*));
    std::free(items_);
    items_ = fresh;
    capacity_ = cap;
}

void PtrArray::shrink() {
    int32_t cap = capacity_ - step_;
    // A capacity that would reach 0 frees the storage instead.
    if (cap <= 0) {
        clear();
        return;
    }
    auto** fresh = static_cast<void**>(std::realloc(items_, static_cast<size_t>(cap) * sizeof(void*)));
    if (!fresh) return;  // keeping the larger block is harmless
    items_ = fresh;
    capacity_ = cap;
}

void PtrArray::append(void* p) {
    // The storage is also missing after clear, when the capacity is 0.
    if (count_ >= capacity_ || !items_) grow();
    items_[count_++] = p;
}

void PtrArray::insertAt(int32_t index, void* p) {
    // The index is clamped: -3 inserts at the front, and any index past the count appends.
    if (index < 0) index = 0;
    if (index > count_) index = count_;
    if (count_ >= capacity_ || !items_) grow();
    std::memmove(items_ + index + 1, items_ + index, static_cast<size_t>(count_ - index) * sizeof(void*));
    items_[index] = p;
    ++count_;
}

void PtrArray::removeAt(int32_t index) {
    if (index < 0 || index >= count_) return;
    std::memmove(items_ + index, items_ + index + 1, static_cast<size_t>(count_ - index - 1) * sizeof(void*));
    --count_;
    // With step 16 and capacity 32, the block shrinks to 16 once the count drops to 16.
    if (count_ <= capacity_ - step_) shrink();
}

void PtrArray::remove(void* p) {
    for (int32_t i = 0; i < count_;) {
        // i stays put after a removal because the next entry has moved into that slot, so
        // neighbouring duplicates are removed too.
        if (items_[i] == p)
            removeAt(i);
        else
            ++i;
    }
}

bool PtrArray::contains(const void* p) const { return indexOf(p) >= 0; }

int32_t PtrArray::indexOf(const void* p) const {
    for (int32_t i = 0; i < count_; ++i)
        if (items_[i] == p) return i;
    return -1;
}

void PtrArray::clear() {
    std::free(items_);
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}
