// Engine facade: scheduled commands and messages, and the window procedure called directly.
#include "engine/Engine.h"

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
    wndProc(window_, message, wParam, lParam);
}

void Engine::postMessage(int id, int param, float delay) {
    schedule_.append(ScheduleRecord::message(id, param, delay, time()));
}

void Engine::cancelScheduled(int id) { schedule_.removeId(id); }

void Engine::clearScheduled() { schedule_.clear(); }

void Engine::runScheduled() {
    // Records added while these run stay queued for the update.
    Schedule pending;
    schedule_.moveAllTo(pending);
    for (int32_t i = 0; i < pending.count(); ++i) deliver(*this, pending.at(i));
}

bool Engine::isScheduled(int id) { return schedule_.containsId(id); }

void Engine::sendMessage(int id, int param) { listener_->onMessage(id, param); }

void Engine::deliverDueRecords(double now) {
    int32_t i = 0;
    while (i < schedule_.count()) {
        if (schedule_.at(i).due <= now) {
            // Taken out before delivery: the receiver may post, cancel or clear records, and a
            // record posted already due is still reached by this walk.
            const ScheduleRecord record = schedule_.at(i);
            schedule_.removeAt(i);
            deliver(*this, record);
        } else {
            ++i;
        }
    }
}

void Engine::shiftScheduled(double seconds) { schedule_.shift(seconds); }
