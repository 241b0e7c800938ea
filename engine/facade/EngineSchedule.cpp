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
    EngineState& s = *state_;
    if (s.schedule_.append(record)) {
        // A runaway script takes each place a delivery frees at once: only room left over after
        // an append shows the schedule has come back from full.
        if (record.isCommand && s.schedule_.commandCount() < Schedule::kMaxCommands) sayScheduleRefusals(true);
        return;
    }
    // Only commands are refused (scripts and the console add them); the game's messages always fit.
    FixedString what = record.text;
    if (!s.scheduleFullReported_) {
        s.scheduleFullReported_ = true;
        s.scheduleRefusalSaidAt_ = time();
        debugPrint("Schedule full (%d commands waiting): the command %s dropped; a script that schedules itself "
                   "more than once each time it runs makes this.",
                   static_cast<int>(Schedule::kMaxCommands), what.toNarrow());
        return;
    }
    ++s.scheduleRefusalsUnsaid_;
    s.scheduleLastRefused_ = record.text;
}

void Engine::sayScheduleRefusals(bool roomAgain) {
    EngineState& s = *state_;
    if (!s.scheduleFullReported_) return;
    // While the schedule stays full the count is said once a second of engine time, not once a frame.
    constexpr double kSayEvery = 1.0;
    const double now = time();
    if (s.scheduleRefusalsUnsaid_ > 0 && (roomAgain || now - s.scheduleRefusalSaidAt_ >= kSayEvery)) {
        debugPrint("Schedule still full: %d more commands dropped, the last %s.", static_cast<int>(s.scheduleRefusalsUnsaid_),
                   s.scheduleLastRefused_.toNarrow());
        s.scheduleRefusalsUnsaid_ = 0;
        s.scheduleRefusalSaidAt_ = now;
    }
    if (roomAgain) s.scheduleFullReported_ = false;
}

void Engine::cancelScheduled(int id) { state_->schedule_.removeId(id); }

void Engine::clearScheduled() { (void)state_->schedule_.clear(); }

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
    // with no delay would otherwise run for ever inside this walk. So do the due commands past
    // this update's share.
    const uint64_t walkStart = state_->schedule_.nextSerial();
    int32_t commandsRun = 0;
    auto waits = [&](const ScheduleRecord& r) {
        return r.isCommand && (r.serial >= walkStart || commandsRun >= Schedule::kMaxCommandsPerUpdate);
    };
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
            if (record.isCommand) ++commandsRun;
            deliver(*this, record);
        } else {
            ++i;
        }
    }
    sayScheduleRefusals(state_->schedule_.commandCount() < Schedule::kMaxCommands);
}

void Engine::shiftScheduled(double seconds) { state_->schedule_.shift(seconds); }
