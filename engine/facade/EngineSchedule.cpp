// Engine facade: scheduled commands and messages, and the window procedure called directly.
#include <cstdarg>
#include <cstring>

#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineState.h"

namespace {

// A refusal is for the script's author, who may be reading the console or only the terminal the
// game was started from (the standard output is often not one): the line goes to the console and
// to standard error, and not to the standard output as well, so a terminal shows it once.
void sayRefusal(Engine& e, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void sayRefusal(Engine& e, const char* fmt, ...) {
    char line[reports::kMaxLine + 2];
    va_list args;
    va_start(args, fmt);
    reports::formatLine(line, fmt, args);
    va_end(args);
    FixedString text;
    text.setNarrow(line);
    e.consolePrint(text);
    line[std::strlen(line) - 1] = 0;
    reportProblem("%s", line);
}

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

void Engine::postMessage(int id, int param, float delay) { addScheduled(ScheduleRecord::message(id, param, delay, state_->engineTime_)); }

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
        s.scheduleRefusalSaidAt_ = s.engineTime_;
        sayRefusal(*this, "Schedule full (%d commands waiting): the command %s dropped; a script that schedules itself "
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
    const double now = s.engineTime_;
    if (s.scheduleRefusalsUnsaid_ > 0 && (roomAgain || now - s.scheduleRefusalSaidAt_ >= kSayEvery)) {
        sayRefusal(*this, "Schedule still full: %d more commands dropped, the last %s.", static_cast<int>(s.scheduleRefusalsUnsaid_),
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
