// Scheduled messages and commands: due order against posting order, cancel, clear, delivery to the
// listener current at delivery time, records added during a walk, and the array's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine_spine_helpers.h"

namespace {

// Records every message as "name:id/param".
struct MessageLog : ScreenListener {
    MessageLog(std::vector<std::string>* out, const char* name) : out(out), name(name) {}
    void onMessage(int id, int param) override {
        out->push_back(name + ":" + std::to_string(id) + "/" + std::to_string(param));
        if (then) then(id);
    }
    void onFrameDrawn() override {
        if (drawn) drawn();
    }
    std::vector<std::string>* out;
    std::string name;
    std::function<void(int)> then;
    std::function<void()> drawn;
};

// A headless engine whose listener logs every message into `got` as "L:id/param".
struct LoggedEngine {
    LoggedEngine() { e.setListener(&l); }
    HeadlessEngine h;
    Engine& e = h.engine();
    std::vector<std::string> got;
    MessageLog l{&got, "L"};
};

class Scheduling : public ::testing::Test, protected LoggedEngine {};

// Moves the engine clock to t and lets one update deliver what is due.
void updateAt(Engine& e, double t) {
    e.state().engineTime_ = t;
    e.update();
}

TEST(Schedule, DeliveryOrderTable) {
    struct Post {
        int id;
        float delay;
    };
    struct Step {
        double time;
        std::vector<std::string> delivered;  // everything delivered so far
    };
    struct Case {
        const char* name;
        std::vector<Post> posts;
        std::vector<Step> steps;
    } cases[] = {
        {"later first, earlier second",
         {{1, 2.0f}, {2, 1.0f}},
         {{0.5, {}}, {1.0, {"L:2/0"}}, {1.9, {"L:2/0"}}, {2.0, {"L:2/0", "L:1/0"}}}},
        {"due together keep posting order",
         {{7, 1.0f}, {8, 0.5f}, {9, 0.9f}},
         {{3.0, {"L:7/0", "L:8/0", "L:9/0"}}}},
        {"delay zero is due at once", {{4, 0.0f}}, {{0.0, {"L:4/0"}}}},
        {"not yet due stays queued", {{5, 1.0f}}, {{0.999, {}}}},
    };
    for (const Case& c : cases) {
        LoggedEngine log;
        Engine& e = log.e;
        for (const Post& p : c.posts) e.postMessage(p.id, 0, p.delay);
        for (const Step& s : c.steps) {
            updateAt(e, s.time);
            EXPECT_EQ(log.got, s.delivered) << c.name << " at " << s.time;
        }
    }
}

TEST(Schedule, CancelAndClear) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> act;
        std::vector<std::string> delivered;
        bool scheduled5;
    } cases[] = {
        {"cancel removes adjacent records of one id", [](Engine& e) { e.cancelScheduled(5); }, {"L:6/2"}, false},
        {"cancel of an unknown id keeps everything", [](Engine& e) { e.cancelScheduled(77); },
         {"L:5/0", "L:5/1", "L:6/2", "L:5/3"}, true},
        {"clear removes all", [](Engine& e) { e.clearScheduled(); }, {}, false},
    };
    for (const Case& c : cases) {
        LoggedEngine log;
        Engine& e = log.e;
        e.postMessage(5, 0, 1.0f);
        e.postMessage(5, 1, 1.0f);
        e.postMessage(6, 2, 1.0f);
        e.postMessage(5, 3, 1.0f);
        c.act(e);
        EXPECT_EQ(e.isScheduled(5), c.scheduled5) << c.name;
        updateAt(e, 5.0);
        EXPECT_EQ(log.got, c.delivered) << c.name;
        EXPECT_FALSE(e.isScheduled(5)) << c.name;
    }
}

TEST(Schedule, GoesToTheListenerCurrentAtDelivery) {
    HeadlessEngine h;
    Engine& e = h.engine();
    std::vector<std::string> got;
    MessageLog first(&got, "first"), second(&got, "second");
    e.setListener(&first);
    e.postMessage(500, 1, 1.0f);
    e.setListener(&second);
    updateAt(e, 1.0);
    e.sendMessage(501, 2);  // at once, to the same current listener
    EXPECT_EQ(got, (std::vector<std::string>{"second:500/1", "second:501/2"}));
}

TEST_F(Scheduling, RecordsPostedDuringTheWalkArriveInTheSameWalkWhenDue) {
    l.then = [&](int id) {
        if (id == 1) {
            e.postMessage(2, 0, 0.0f);  // due now: same walk
            e.postMessage(3, 0, 1.0f);  // not due: stays
        }
        if (id == 2) e.clearScheduled();  // a receiver may empty the array under the walk
    };
    e.postMessage(1, 0, 0.0f);
    e.postMessage(4, 0, 0.0f);
    updateAt(e, 0.0);
    // Appended records come after those already queued; the clear also takes the pending 3.
    EXPECT_EQ(got, (std::vector<std::string>{"L:1/0", "L:4/0", "L:2/0"}));
    EXPECT_EQ(e.state().schedule_.count(), 0);
}

TEST_F(Scheduling, RunScheduledDeliversEverythingAndKeepsWhatItsRecordsAdd) {
    l.then = [&](int id) {
        if (id == 1) e.postMessage(9, 0, 0.0f);
    };
    e.postMessage(1, 0, 100.0f);
    e.postMessage(2, 0, 50.0f);
    e.runScheduled();
    EXPECT_EQ(got, (std::vector<std::string>{"L:1/0", "L:2/0"}));
    EXPECT_TRUE(e.isScheduled(9));
    EXPECT_EQ(e.state().schedule_.count(), 1);
}

TEST_F(Scheduling, CommandsShareTheQueueWithIdMinusOne) {
    ASSERT_TRUE(e.state().schedule_.append(ScheduleRecord::command("quit", 1.0f, e.time())));
    e.postMessage(3, 0, 1.0f);
    EXPECT_TRUE(e.isScheduled(-1));
    const ScheduleRecord& r = e.state().schedule_.at(0);
    EXPECT_TRUE(r.isCommand);
    EXPECT_EQ(r.param, 0);
    EXPECT_FLOAT_EQ(r.delay, 1.0f);
    e.cancelScheduled(-1);
    EXPECT_FALSE(e.isScheduled(-1));
    EXPECT_TRUE(e.isScheduled(3));
    // A due command is removed whatever the interpreter makes of it.
    ASSERT_TRUE(e.state().schedule_.append(ScheduleRecord::command("noSuchCommand", 0.0f, e.time())));
    updateAt(e, 1.0);
    EXPECT_EQ(got, (std::vector<std::string>{"L:3/0"}));
    EXPECT_EQ(e.state().schedule_.count(), 0);
}

TEST_F(Scheduling, ResetTimeKeepsTheRemainingDelay) {
    e.state().engineTime_ = 10.0;
    e.postMessage(1, 0, 1.5f);
    e.resetTime();
    EXPECT_DOUBLE_EQ(e.state().schedule_.at(0).due, 1.5);
    updateAt(e, 1.4);
    EXPECT_TRUE(got.empty());
    updateAt(e, 1.5);
    EXPECT_EQ(got, (std::vector<std::string>{"L:1/0"}));
}

TEST_F(Scheduling, PausedUpdatesHoldRecordsUntilUnpaused) {
    e.pause();
    e.postMessage(1, 0, 0.0f);
    e.postMessage(2, 0, 0.5f);
    updateAt(e, 1.0);
    EXPECT_TRUE(got.empty());
    e.pause();
    e.update();
    EXPECT_EQ(got, (std::vector<std::string>{"L:1/0", "L:2/0"}));
}

TEST_F(Scheduling, TheRunningLoopDeliversByTheManualClock) {
    e.postMessage(1, 0, 2.0f);
    e.postMessage(2, 0, 1.0f);
    // Each drawing phase takes a quarter second of the manual clock.
    l.drawn = [&] {
        h.clock().advanceSeconds(0.25);
        got.push_back("t=" + std::to_string(static_cast<int>(e.time() * 100.0 + 0.5)));
        if (e.time() >= 2.5) e.stop();
    };
    e.run();
    // Frame-drawn notes the time before its own pass is added, so the pass whose update sees
    // 1.0 s notes "t=100" right after that update's deliveries.
    auto at = [&](const char* s) { return std::find(got.begin(), got.end(), s) - got.begin(); };
    ASSERT_LT(at("t=250"), static_cast<long>(got.size()));
    EXPECT_LT(at("t=75"), at("L:2/0"));
    EXPECT_LT(at("L:2/0"), at("t=100"));
    EXPECT_LT(at("t=175"), at("L:1/0"));
    EXPECT_LT(at("L:1/0"), at("t=200"));
}

TEST(Schedule, StorageGrowsAndShrinksBySixteen) {
    Schedule s;
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(s.append(ScheduleRecord::message(i, 0, 0.0f, 0.0)));
    EXPECT_EQ(s.capacity(), 32);
    s.removeAt(0);
    EXPECT_EQ(s.capacity(), 16);  // count 16 = capacity - 16
    EXPECT_EQ(s.at(0).id, 1);
    s.removeId(5);
    EXPECT_EQ(s.count(), 15);
    EXPECT_EQ(s.at(4).id, 6);
    s.shift(-1.0);
    EXPECT_DOUBLE_EQ(s.at(0).due, -1.0);
    s.removeAt(99);  // out of range: nothing
    EXPECT_EQ(s.count(), 15);
}

TEST(Schedule, PostingAfterAClearStartsFromEmptyStorage) {
    const struct {
        const char* name;
        int before;
        int after;
        int capacity;
    } cases[] = {
        {"clear of nothing", 0, 1, 16},
        {"clear of one step", 5, 16, 16},
        {"clear of two steps", 20, 17, 32},
        {"clear, then one", 33, 1, 16},
    };
    for (const auto& c : cases) {
        Schedule s;
        for (int i = 0; i < c.before; ++i) ASSERT_TRUE(s.append(ScheduleRecord::message(100 + i, 0, 0.0f, 0.0)));
        EXPECT_EQ(s.clear(), c.before) << c.name << ": every record is freed";
        EXPECT_EQ(s.count(), 0) << c.name;
        EXPECT_EQ(s.capacity(), 0) << c.name;
        for (int i = 0; i < c.after; ++i) ASSERT_TRUE(s.append(ScheduleRecord::message(i, i * 2, 0.0f, 0.0)));
        EXPECT_EQ(s.count(), c.after) << c.name;
        EXPECT_EQ(s.capacity(), c.capacity) << c.name;
        for (int i = 0; i < c.after; ++i) EXPECT_EQ(s.at(i).id, i) << c.name << " record " << i;
    }
}

// Scripts and the console fill the schedule with commands; the game's own messages (a level's
// clock and end run on them) still go in, and a refused command leaves the rest as they were.
TEST_F(Scheduling, AScheduleFullOfCommandsStillTakesTheGamesMessages) {
    Schedule& s = e.state().schedule_;
    for (int i = 0; i < Schedule::kMaxCommands; ++i) e.scheduleCommand("noSuchCommand", 100000.0f);
    ASSERT_EQ(s.commandCount(), Schedule::kMaxCommands);
    e.scheduleCommand("noSuchCommand", 0.0f);
    EXPECT_EQ(s.count(), Schedule::kMaxCommands) << "a command past the bound is refused";
    for (int i = 0; i < 40; ++i) e.postMessage(1000 + i, i, 0.5f);
    EXPECT_EQ(s.count(), Schedule::kMaxCommands + 40);
    EXPECT_EQ(s.commandCount(), Schedule::kMaxCommands);
    updateAt(e, 1.0);
    ASSERT_EQ(got.size(), 40u);
    EXPECT_EQ(got.front(), "L:1000/0");
    EXPECT_EQ(got.back(), "L:1039/39");
    EXPECT_EQ(s.count(), Schedule::kMaxCommands);
    // Taking commands out makes room for commands again.
    e.cancelScheduled(-1);
    EXPECT_EQ(s.commandCount(), 0);
    EXPECT_TRUE(s.append(ScheduleRecord::command("noSuchCommand", 0.0f, e.time())));
    EXPECT_EQ(s.clear(), 1);
    EXPECT_EQ(s.commandCount(), 0);
}

// A script that keeps the schedule full of due commands gets a fixed share of each update; the
// game's due messages are all delivered on time beside them, and the commands keep their order.
TEST_F(Scheduling, OneUpdateRunsABoundedShareOfDueCommands) {
    e.addAlias("tick", 7);
    struct Ticks : MessageLog {
        using MessageLog::MessageLog;
        void onCustomCommand(int, const FixedString& args) override {
            FixedString copy = args;
            out->push_back(std::string("tick ") + copy.toNarrow());
        }
    } ticks(&got, "L");
    e.setListener(&ticks);
    const int commands = 3 * Schedule::kMaxCommandsPerUpdate + 5;
    for (int i = 0; i < commands; ++i) e.scheduleCommand(("tick " + std::to_string(i)).c_str(), 0.0f);
    for (int i = 0; i < 3; ++i) e.postMessage(i, 0, 0.0f);
    int deliveredCommands = 0;
    for (int update = 0; update < 4; ++update) {
        got.clear();
        updateAt(e, 1.0 + update);
        int ran = 0, messages = 0;
        for (const std::string& line : got) {
            if (line.rfind("tick ", 0) == 0) {
                EXPECT_EQ(line, "tick " + std::to_string(deliveredCommands + ran)) << "update " << update;
                ++ran;
            } else {
                ++messages;
            }
        }
        EXPECT_EQ(ran, std::min(Schedule::kMaxCommandsPerUpdate, commands - deliveredCommands)) << "update " << update;
        EXPECT_EQ(messages, update == 0 ? 3 : 0) << "update " << update;
        deliveredCommands += ran;
    }
    EXPECT_EQ(deliveredCommands, commands);
    EXPECT_EQ(e.state().schedule_.count(), 0);
    e.setListener(&l);
}

TEST_F(Scheduling, AMessagePostedAfterClearScheduledArrivesAlone) {
    for (int i = 0; i < 20; ++i) e.postMessage(i, 0, 0.5f);
    e.clearScheduled();
    e.postMessage(77, 3, 0.25f);
    updateAt(e, 0.2);
    EXPECT_TRUE(got.empty());
    updateAt(e, 1.0);
    EXPECT_EQ(got, (std::vector<std::string>{"L:77/3"}));
    EXPECT_FALSE(e.isScheduled(77));
    e.setListener(nullptr);
}

}  // namespace
