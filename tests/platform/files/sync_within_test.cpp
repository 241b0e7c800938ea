// The sync waited for only so long: the caller's descriptor stays open and the duplicate the sync
// took is closed once it ends, whether a thread of its own ran it or none could be had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files/SyncWithin.h"

namespace {

size_t openDescriptors() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

// Every new thread's stack larger than the address space for one scope: no thread starts in it.
class NoThreadToBeHad {
public:
    NoThreadToBeHad() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        set_ = pthread_attr_setstacksize(&huge, SIZE_MAX / 4) == 0 && pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
        // Only so if a thread really cannot start now.
        pthread_t probe;
        if (set_ && pthread_create(&probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0) {
            pthread_join(probe, nullptr);
            set_ = false;
        }
    }
    ~NoThreadToBeHad() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }
    NoThreadToBeHad(const NoThreadToBeHad&) = delete;
    NoThreadToBeHad& operator=(const NoThreadToBeHad&) = delete;
    bool set() const { return set_; }

private:
    pthread_attr_t saved_;
    bool set_ = false;
};

TEST(SyncWithin, EachSyncLeavesTheDescriptorsAsItFoundThem) {
    const std::string path = "sync_within.dat";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "settings", 8), 8);
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "a thread of its own" : "no thread to be had");
        const size_t before = openDescriptors();
        for (int save = 0; save < 3; ++save) {
            platform::SyncOutcome outcome;
            if (threads) {
                // Generous: the wait ends as soon as the sync does.
                outcome = platform::syncWithin(fd, 120000);
            } else {
                NoThreadToBeHad noThreads;
                ASSERT_TRUE(noThreads.set());
                outcome = platform::syncWithin(fd, 120000);
            }
            EXPECT_EQ(outcome, platform::SyncOutcome::Synced) << "save " << save;
        }
        EXPECT_EQ(openDescriptors(), before);
        EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << "the caller's descriptor is still open";
    }
    ::close(fd);
    ::unlink(path.c_str());
}

}  // namespace
