// The engine's schedule: commands and messages queued with a delay, kept in the order they were
// added (never sorted by due time) and delivered by the update once due.
#pragma once

#include <cstdint>

#include "engine/base/FixedString.h"

struct ScheduleRecord {
    bool isCommand = false;
    double due = 0.0;    // engine seconds at or after which the record is delivered
    float delay = 0.0f;  // the delay given when the record was added
    int32_t id = 0;      // -1 for a command
    int32_t param = 0;   // 0 for a command
    FixedString text;    // the command line; empty for a message
    uint64_t serial = 0; // the schedule's count of appends when this record was added

    static ScheduleRecord message(int32_t id, int32_t param, float delay, double now);
    static ScheduleRecord command(const FixedString& text, float delay, double now);
};

// Each record is held on its own, so taking one out moves only the places after it (a record
// carries a whole command line); the table of places grows and shrinks by whole steps of 16.
class Schedule {
public:
    static constexpr int32_t kStep = 16;
    // The most commands held at once: far more than a script keeps waiting. A script that queues
    // itself more than once each time it runs doubles its records whenever they come due; the
    // bound keeps such a script from filling memory. Messages are the game's own (its level's
    // clock and end run on them) and are never refused, so a full schedule cannot stop a level.
    static constexpr int32_t kMaxCommands = 1024;
    // The most commands one update delivers; the rest of those due wait for the next update. A
    // command may run a whole script, so a script that keeps queueing itself costs a frame a
    // fixed small share instead of the frame rate. Messages are not counted: the game's own
    // are few and must keep their time.
    static constexpr int32_t kMaxCommandsPerUpdate = 64;

    Schedule() = default;
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;
    ~Schedule();

    // False, with nothing added, for a command when the schedule already holds kMaxCommands of
    // them; a message is always added.
    [[nodiscard]] bool append(const ScheduleRecord& record);
    // Later records move down by one.
    void removeAt(int32_t index);
    // Removes every record with this id; the rest keep their order.
    void removeId(int32_t id);
    bool containsId(int32_t id) const;
    // Frees every record and the storage; answers how many records were freed.
    int32_t clear();
    // Moves every due time by `seconds` (a clock reset keeps the remaining delays).
    void shift(double seconds);
    // Hands every record to `other` (which must be empty) and leaves this schedule empty.
    void moveAllTo(Schedule& other);

    // Records added from now on carry serials at or above this value.
    uint64_t nextSerial() const { return nextSerial_; }

    const ScheduleRecord& at(int32_t index) const { return *items_[index]; }
    int32_t count() const { return count_; }
    // The soonest due time of the records held; infinity when there are none.
    double earliestDue() const;
    int32_t commandCount() const { return commands_; }
    int32_t capacity() const { return capacity_; }

private:
    void resize(int32_t capacity);

    ScheduleRecord** items_ = nullptr;
    int32_t count_ = 0;
    int32_t commands_ = 0;  // how many of the records are commands
    int32_t capacity_ = 0;
    uint64_t nextSerial_ = 0;
};
