// A bounded queue between exactly one producing and one consuming thread, with no lock: each side
// only ever writes its own index, so neither can be held up by the other being preempted.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace platform {

template <typename T>
class SpscQueue {
public:
    // Room for `capacity` entries (at least 1).
    explicit SpscQueue(size_t capacity)
        : capacity_(capacity ? capacity : 1), slots_(std::make_unique<T[]>(capacity_ + 1)) {}
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    size_t capacity() const { return capacity_; }

    // Producer: the slot the next entry goes into, or null when the queue is full. The consumer
    // does not see it until publish(); between the two the producer may be stopped for any time.
    T* claim() {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (next(tail) == head_.load(std::memory_order_acquire)) return nullptr;
        return &slots_[tail];
    }
    // Producer: hands the claimed slot to the consumer.
    void publish() { tail_.store(next(tail_.load(std::memory_order_relaxed)), std::memory_order_release); }

    bool push(const T& value) {
        T* slot = claim();
        if (!slot) return false;
        *slot = value;
        publish();
        return true;
    }

    // Consumer: the oldest entry into `out`; false when none is published.
    bool pop(T& out) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = std::move(slots_[head]);
        head_.store(next(head), std::memory_order_release);
        return true;
    }

    // Consumer: whether an entry is published and not yet popped.
    bool pending() const { return head_.load(std::memory_order_relaxed) != tail_.load(std::memory_order_acquire); }

private:
    size_t next(size_t i) const { return i == capacity_ ? 0 : i + 1; }

    // One slot more than the capacity: a full queue's tail stops just short of its head.
    const size_t capacity_;
    std::unique_ptr<T[]> slots_;
    // On lines of their own, so the two threads do not fight over one cache line.
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace platform
