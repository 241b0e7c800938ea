// The settings file's background writer: the newest write begun is the one that stands, a queued
// text is replaced by a newer one, and the exit's write at once never waits for one in hand.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/settings/ConfigStore.h"
#include "engine/settings/SettingsWriter.h"
#include "platform/files/Folder.h"

namespace {

using Steps = SettingsWriter::Steps;

// Until `user` is held here alone: a writer's thread lets go of its write (and what the write holds)
// as its last act, also one the writer's end left to end by itself, so none outlives the case whose
// locals its write reaches. False when one still holds it at the bound, which only a thread that
// hangs reaches.
bool waitAlone(const std::shared_ptr<const int>& user) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (user.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return user.use_count() == 1;
}

// A write that records what it wrote and, while its text is held, does not return: a disk busy for as long as
// the test likes. A text lands only through the steps' rename, as the real file's does.
class HeldWrites {
public:
    SettingsWriter::Write write() {
        return [this, user = user_](const std::string&, const std::string& text, const Steps& steps) {
            std::unique_lock<std::mutex> lock(mutex_);
            started_.push_back(text);
            changed_.notify_all();
            changed_.wait(lock, [&] { return held_ != text; });
            const std::function<bool()> land = [&] {
                landed_.push_back(text);
                return true;
            };
            const bool ok = steps.commit ? steps.commit(land) : land();
            ++ended_;
            changed_.notify_all();
            return ok;
        };
    }
    // Holds the write of this text (one at a time) until release().
    void hold(const std::string& text) { setHeld(text); }
    void release() { setHeld(""); }
    void waitStarted(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= count; });
    }
    void waitEnded(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return ended_ >= count; });
    }
    std::vector<std::string> landed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return landed_;
    }
    bool waitAllLetGo() { return waitAlone(user_); }

private:
    void setHeld(const std::string& held) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string held_;
    std::vector<std::string> started_;
    std::vector<std::string> landed_;
    size_t ended_ = 0;
    // Held by every write this disk handed out as well.
    std::shared_ptr<const int> user_ = std::make_shared<const int>(0);
};

using Landed = std::vector<std::string>;

TEST(SettingsWriter, WritesLandInTheOrderAskedAndAQueuedTextGivesWayToANewerOne) {
    HeldWrites disk;
    SettingsWriter writer(disk.write());
    writer.writeLater("user.cfg", "a");
    EXPECT_TRUE(writer.waitIdle());
    EXPECT_EQ(disk.landed(), Landed{"a"});

    // While "b" is in hand, "c" and then "d" are queued: "c" is never written, "d" holds all of it.
    disk.hold("b");
    writer.writeLater("user.cfg", "b");
    disk.waitStarted(2);
    writer.writeLater("user.cfg", "c");
    writer.writeLater("user.cfg", "d");
    disk.release();
    EXPECT_TRUE(writer.waitIdle());
    EXPECT_EQ(disk.landed(), (Landed{"a", "b", "d"}));
}

// The exit's write at once does not wait for a background write held by the disk: it lands while
// that one is held, the queued text is dropped, and the held one, let go later, never lands (its
// older text would be what the next start reads). The writer's end does not wait for it either.
TEST(SettingsWriter, AWriteAtOnceOvertakesTheOneInHandWhichNeverLands) {
    HeldWrites disk;
    {
        SettingsWriter writer(disk.write());
        disk.hold("visit");
        writer.writeLater("user.cfg", "visit");
        disk.waitStarted(1);
        writer.writeLater("user.cfg", "queued");
        std::thread exitWrite([&] { EXPECT_TRUE(writer.writeNow("user.cfg", "exit", 0)); });
        exitWrite.join();
    }
    // Both the write at once and the writer's end returned while the background write is held.
    EXPECT_EQ(disk.landed(), Landed{"exit"});
    disk.release();
    disk.waitEnded(2);
    EXPECT_EQ(disk.landed(), Landed{"exit"});
    EXPECT_TRUE(disk.waitAllLetGo()) << "the writer's thread left to end by itself never ended";
}

// A writer destroyed with a text queued writes it first: the last settings asked for are on disk.
TEST(SettingsWriter, AQueuedTextIsWrittenBeforeTheWriterEnds) {
    HeldWrites disk;
    {
        SettingsWriter writer(disk.write());
        disk.hold("first");
        writer.writeLater("user.cfg", "first");
        disk.waitStarted(1);
        writer.writeLater("user.cfg", "last");
        disk.release();
    }
    EXPECT_EQ(disk.landed(), (Landed{"first", "last"}));
}

// A background write the disk refuses is no save: waiting for the writer answers that it failed,
// and a line says so, once, with the system's reason. The next write that lands answers success
// again.
TEST(SettingsWriter, ABackgroundWriteTheDiskRefusesIsSaidAndAnsweredAsFailed) {
    bool refuse = true;
    SettingsWriter writer([&](const std::string&, const std::string&, const Steps& steps) {
        if (!refuse) return !steps.commit || steps.commit([] { return true; });
        errno = ENOSPC;
        return false;
    });
    testing::internal::CaptureStderr();
    writer.writeLater("user.cfg", "level=2\n");
    EXPECT_FALSE(writer.waitIdle());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Settings: \"user.cfg\" could not be saved"), std::string::npos) << said;
    EXPECT_EQ(said.find("could not be saved"), said.rfind("could not be saved")) << said;
    const std::string reason = std::string("could not be saved: ") + std::strerror(ENOSPC) + ";";
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    EXPECT_EQ(said.find(std::strerror(ENOSPC)), said.rfind(std::strerror(ENOSPC))) << said;
    refuse = false;
    writer.writeLater("user.cfg", "level=3\n");
    EXPECT_TRUE(writer.waitIdle());
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// On a real folder: a background write held in its sync (a disk that stalls) is overtaken by the
// exit's write, which is in place at once; once the stall ends the file still holds the exit's
// text, and neither write leaves a temporary file behind.
TEST(SettingsWriter, OnTheDiskTheExitsTextStandsAndNoTemporaryFileStays) {
    char pattern[] = "/tmp/settings_writer_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/user.cfg";
    std::mutex mutex;
    std::condition_variable changed;
    bool syncing = false, stalled = true, ended = false;
    const auto user = std::make_shared<const int>(0);
    SettingsWriter::Write write = [&, user](const std::string& p, const std::string& text, const Steps& steps) {
        Steps own = steps;
        if (text == "level=2\n")
            own.sync = [&](int fd) {
                std::unique_lock<std::mutex> lock(mutex);
                syncing = true;
                changed.notify_all();
                changed.wait(lock, [&] { return !stalled; });
                return ::fsync(fd) == 0;
            };
        const bool ok = ConfigStore::writeText(p.c_str(), text, own);
        if (text == "level=2\n") {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            changed.notify_all();
        }
        return ok;
    };
    {
        SettingsWriter writer(std::move(write));
        ASSERT_TRUE(writer.writeNow(path, "level=1\n", 200));
        writer.writeLater(path, "level=2\n");
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return syncing; });
        }
        EXPECT_TRUE(writer.writeNow(path, "level=3\n", 200));
        EXPECT_EQ(readWhole(path), "level=3\n");
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        stalled = false;
        changed.notify_all();
        changed.wait(lock, [&] { return ended; });
    }
    EXPECT_TRUE(waitAlone(user)) << "the writer's thread left to end by itself never ended";
    EXPECT_EQ(readWhole(path), "level=3\n");
    platform::Folder own = platform::Folder::open(folder);
    std::vector<platform::Folder::Entry> entries;
    ASSERT_TRUE(own.list(entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "user.cfg");
    own.clear("user.cfg");
    ::rmdir(folder.c_str());
}

}  // namespace
