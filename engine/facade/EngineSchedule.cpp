// Engine facade: scheduled commands and messages, and the window procedure called directly.
#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineState.h"

namespace {

// A command goes to the command interpreter (its answer is not used); a message to whatever
// listener is current at this moment.
void deliver(Engine& e, const ScheduleRecord& r) {
    if (r.isCommand)
        e.executeCommand(r.text);
    else
        e.getListener()->onMessage(r.id, r.param);
}

}  // namespace

void Engine::postWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    wndProc(state_->window_, message, wParam, lParam);
}

void Engine::postMessage(int id, int param, float delay) { addScheduled(ScheduleRecord::message(id, param, delay, time())); }

void Engine::addScheduled(const ScheduleRecord& record) {
    if (state_->schedule_.append(record)) {
        // A runaway script takes each place a delivery frees at once: only room left over after
        // an append shows the schedule has come back from full.
        if (state_->schedule_.count() < Schedule::kMaxRecords) state_->scheduleFullReported_ = false;
        return;
    }
    if (state_->scheduleFullReported_) return;
    state_->scheduleFullReported_ = true;
    FixedString what = record.text;
    debugPrint("Schedule full (%d records waiting): %s%s dropped; a script that schedules itself more than once "
               "each time it runs makes this.",
               static_cast<int>(Schedule::kMaxRecords), record.isCommand ? "the command " : "a message",
               record.isCommand ? what.toNarrow() : "");
}

void Engine::cancelScheduled(int id) { state_->schedule_.removeId(id); }

void Engine::clearScheduled() { state_->schedule_.clear(); }

void Engine::runScheduled() {
    // Records added while these run stay queued for the update.
    Schedule pending;
    state_->schedule_.moveAllTo(pending);
    for (int32_t i = 0; i < pending.count(); ++i) deliver(*this, pending.at(i));
}

bool Engine::isScheduled(int id) { return state_->schedule_.containsId(id); }

void Engine::sendMessage(int id, int param) { state_->listener_->onMessage(id, param); }

void Engine::deliverDueRecords(double now) {
    // A command queued by this walk's deliveries waits for the next update: one that queues itself
    // with no delay would otherwise run for ever inside this walk.
    const uint64_t walkStart = state_->schedule_.nextSerial();
    auto waits = [walkStart](const ScheduleRecord& r) { return r.isCommand && r.serial >= walkStart; };
    int32_t i = 0;
    // A stop signal ends the walk: the records left wait for an update that will not come, and the
    // next message pump turns the signal into a close.
    while (i < state_->schedule_.count() && !stopSignalled()) {
        const ScheduleRecord& next = state_->schedule_.at(i);
        if (next.due <= now && !waits(next)) {
            // Taken out before delivery: the receiver may post, cancel or clear records, and a
            // record posted already due is still reached by this walk.
            const ScheduleRecord record = state_->schedule_.at(i);
            state_->schedule_.removeAt(i);
            deliver(*this, record);
        } else {
            ++i;
        }
    }
}

void Engine::shiftScheduled(double seconds) { state_->schedule_.shift(seconds); }
