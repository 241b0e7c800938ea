// The schedule's record array.
#include "engine/schedule/Schedule.h"

#include <algorithm>
#include <limits>

// Here due = now + delay. With now 10.0 and delay 0.5, due is 10.5.
ScheduleRecord ScheduleRecord::message(int32_t id, int32_t param, float delay, double now) {
    ScheduleRecord r;
    r.isCommand = false;
    r.due = now + static_cast<double>(delay);
    r.delay = delay;
    r.id = id;
    r.param = param;
    return r;
}

ScheduleRecord ScheduleRecord::command(const FixedString& text, float delay, double now) {
    ScheduleRecord r;
    r.isCommand = true;
    r.due = now + static_cast<double>(delay);
    r.delay = delay;
    r.id = -1;
    r.param = 0;
    r.text = text;
    return r;
}

Schedule::~Schedule() { (void)clear(); }

// Copies the first min(count_, capacity) pointers. A capacity of 0 leaves a null table.
void Schedule::resize(int32_t capacity) {
    ScheduleRecord** items = capacity > 0 ? new ScheduleRecord*[static_cast<size_t>(capacity)] : nullptr;
    for (int32_t i = 0; i < count_ && i < capacity; ++i) items[i] = items_[i];
    delete[] items_;
    items_ = items;
    capacity_ = capacity;
}

bool Schedule::append(const ScheduleRecord& record) {
    // This check comes before any change, so a refused command leaves the schedule untouched.
    if (record.isCommand && commands_ >= kMaxCommands) return false;
    // The table grows by kStep, so the 17th record raises the capacity from 16 to 32.
    if (count_ == capacity_) resize(capacity_ + kStep);
    items_[count_] = new ScheduleRecord(record);
    // Serials start at 0 and rise by one per append, and removals never reuse them.
    items_[count_++]->serial = nextSerial_++;
    if (record.isCommand) ++commands_;
    return true;
}

void Schedule::removeAt(int32_t index) {
    if (index < 0 || index >= count_) return;
    if (items_[index]->isCommand) --commands_;
    delete items_[index];
    // Shifting the later pointers down keeps the records in the order they were added.
    for (int32_t i = index; i + 1 < count_; ++i) items_[i] = items_[i + 1];
    --count_;
    // The table shrinks once a whole step is free. At capacity 32 and count 16 it shrinks to 16.
    // At capacity 16 and count 0 it becomes a null table, and every held pointer still fits.
    if (count_ <= capacity_ - kStep) resize(capacity_ - kStep);
}

void Schedule::removeId(int32_t id) {
    int32_t i = 0;
    // After a removal `i` stays put, because the next record has moved into that place.
    while (i < count_) {
        if (items_[i]->id == id)
            removeAt(i);
        else
            ++i;
    }
}

bool Schedule::containsId(int32_t id) const {
    for (int32_t i = 0; i < count_; ++i)
        if (items_[i]->id == id) return true;
    return false;
}

int32_t Schedule::clear() {
    int32_t freed = 0;
    for (int32_t i = 0; i < count_; ++i) {
        delete items_[i];
        ++freed;
    }
    delete[] items_;
    items_ = nullptr;
    count_ = 0;
    commands_ = 0;
    capacity_ = 0;
    return freed;
}

double Schedule::earliestDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < count_; ++i) soonest = std::min(soonest, items_[i]->due);
    return soonest;
}

void Schedule::shift(double seconds) {
    for (int32_t i = 0; i < count_; ++i) items_[i]->due += seconds;
}

void Schedule::moveAllTo(Schedule& other) {
    (void)other.clear();
    other.items_ = items_;
    other.count_ = count_;
    other.commands_ = commands_;
    other.capacity_ = capacity_;
    // This schedule forgets the moved records, so its destructor does not free what `other` now
    // owns.
    items_ = nullptr;
    count_ = 0;
    commands_ = 0;
    capacity_ = 0;
}
