// The settings file's background writer: writes land in the order they were asked for, a queued
// text is replaced by a newer one, and a write at once never lands before one in hand.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/settings/SettingsWriter.h"

namespace {

// A write that records what it wrote and, while held, does not return: a disk busy for as long as
// the test likes.
class HeldWrites {
public:
    SettingsWriter::Write write() {
        return [this](const std::string&, const std::string& text) {
            std::unique_lock<std::mutex> lock(mutex_);
            started_.push_back(text);
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
            landed_.push_back(text);
            return true;
        };
    }
    void hold() { setHeld(true); }
    void release() { setHeld(false); }
    void waitStarted(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= count; });
    }
    std::vector<std::string> landed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return landed_;
    }

private:
    void setHeld(bool held) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::vector<std::string> started_;
    std::vector<std::string> landed_;
};

using Landed = std::vector<std::string>;

TEST(SettingsWriter, WritesLandInTheOrderAskedAndAQueuedTextGivesWayToANewerOne) {
    HeldWrites disk;
    SettingsWriter writer(disk.write());
    writer.writeLater("user.cfg", "a");
    EXPECT_TRUE(writer.waitIdle());
    EXPECT_EQ(disk.landed(), Landed{"a"});

    // While "b" is in hand, "c" and then "d" are queued: "c" is never written, "d" holds all of it.
    disk.hold();
    writer.writeLater("user.cfg", "b");
    disk.waitStarted(2);
    writer.writeLater("user.cfg", "c");
    writer.writeLater("user.cfg", "d");
    disk.release();
    EXPECT_TRUE(writer.waitIdle());
    EXPECT_EQ(disk.landed(), (Landed{"a", "b", "d"}));
}

// The exit's write at once waits for a background write in hand (else that older text could land
// after it and be what the next start reads) and drops one queued behind it.
TEST(SettingsWriter, AWriteAtOnceLandsAfterTheOneInHandAndDropsTheQueuedOne) {
    HeldWrites disk;
    SettingsWriter writer(disk.write());
    disk.hold();
    writer.writeLater("user.cfg", "visit");
    disk.waitStarted(1);
    writer.writeLater("user.cfg", "queued");
    std::atomic<bool> done{false};
    std::thread exitWrite([&] {
        EXPECT_TRUE(writer.writeNow("user.cfg", "exit"));
        done = true;
    });
    // The background write is held, so the exit's cannot have landed, however long this waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(disk.landed().empty());
    disk.release();
    exitWrite.join();
    EXPECT_TRUE(writer.waitIdle());
    EXPECT_EQ(disk.landed(), (Landed{"visit", "exit"}));
}

// A writer destroyed with a text queued writes it first: the last settings asked for are on disk.
TEST(SettingsWriter, AQueuedTextIsWrittenBeforeTheWriterEnds) {
    HeldWrites disk;
    {
        SettingsWriter writer(disk.write());
        disk.hold();
        writer.writeLater("user.cfg", "first");
        disk.waitStarted(1);
        writer.writeLater("user.cfg", "last");
        disk.release();
    }
    EXPECT_EQ(disk.landed(), (Landed{"first", "last"}));
}

}  // namespace
