// The engine's growable pointer array: grows by a fixed step when full, shrinks by it when the
// count falls a whole step below the capacity.
#pragma once

#include <cstdint>

class PtrArray {
public:
    explicit PtrArray(int32_t step = 16) : step_(step > 0 ? step : 16) {}
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;
    ~PtrArray();

    void append(void* p);
    // Removes every entry equal to p, keeping the order of the rest.
    void remove(void* p);
    bool contains(const void* p) const;
    int32_t indexOf(const void* p) const;
    void removeAt(int32_t index);
    void insertAt(int32_t index, void* p);
    // Frees the storage and empties the array.
    void clear();
    // Keeps the storage, forgets the entries (the draw list is reused every frame).
    void reset() { count_ = 0; }

    void* at(int32_t i) const { return items_[i]; }
    void set(int32_t i, void* p) { items_[i] = p; }
    template <class T>
    T* get(int32_t i) const {
        return static_cast<T*>(items_[i]);
    }
    void** data() const { return items_; }
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t step() const { return step_; }

private:
    void grow();
    void shrink();

    void** items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t step_;
};
