// The settings file's writer thread: one queued text at a time; the newest write begun stands.
#include "engine/settings/SettingsWriter.h"

#include <pthread.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <mutex>

#include "engine/base/Reports.h"
#include "engine/settings/ConfigStore.h"
#include "platform/files/SyncWithin.h"

// What the writer and its thread share: a thread left to end by itself keeps it alive.
struct SettingsWriter::Shared {
    explicit Shared(Write w) : write(std::move(w)) {}

    // The rename step of the write numbered `mine`: refused once a later write has begun. Numbers
    // are taken under the same lock, so a rename under way ends before a later write's begins.
    std::function<bool(const std::function<bool()>&)> gate(uint64_t mine) {
        return [this, mine](const std::function<bool()>& rename) {
            std::lock_guard<std::mutex> lock(committing);
            return begun == mine && rename();
        };
    }
    uint64_t begin() {
        std::lock_guard<std::mutex> lock(committing);
        return ++begun;
    }
    bool overtaken(uint64_t mine) {
        std::lock_guard<std::mutex> lock(committing);
        return begun != mine;
    }

    const Write write;
    std::mutex committing;
    uint64_t begun = 0;  // the number of the last write begun

    std::mutex mutex;
    std::condition_variable changed;
    std::string path;
    std::string text;
    bool queued = false;
    bool busy = false;
    uint64_t busyNumber = 0;
    bool stopping = false;
    bool exited = false;
    bool lastOk = true;
};

SettingsWriter::SettingsWriter()
    : SettingsWriter([](const std::string& path, const std::string& text, const Steps& steps) {
          return ConfigStore::writeText(path.c_str(), text, steps);
      }) {}

SettingsWriter::SettingsWriter(Write write) : shared_(std::make_shared<Shared>(std::move(write))) {}

SettingsWriter::~SettingsWriter() {
    if (!thread_.joinable()) return;
    Shared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.stopping = true;
    s.changed.notify_all();
    s.changed.wait(lock, [&] { return s.exited || (!s.queued && s.busy && s.overtaken(s.busyNumber)); });
    lock.unlock();
    // A thread in an overtaken write may wait on the disk for long; nothing of this object is
    // left for it to touch.
    if (s.exited)
        thread_.join();
    else
        thread_.detach();
}

void SettingsWriter::writeLater(const std::string& path, std::string text) {
    Shared& s = *shared_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.path = path;
        s.text = std::move(text);
        s.queued = true;
        if (!thread_.joinable()) thread_ = std::thread([shared = shared_] { run(shared); });
    }
    s.changed.notify_all();
}

bool SettingsWriter::writeNow(const std::string& path, const std::string& text, int syncMillis) {
    Shared& s = *shared_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.queued = false;
    }
    const uint64_t mine = s.begin();
    // A destructor waiting for the write in hand stops waiting: it can no longer land.
    s.changed.notify_all();
    Steps steps;
    steps.sync = [syncMillis](int fd) { return platform::syncWithin(fd, syncMillis) != platform::SyncOutcome::Failed; };
    steps.commit = s.gate(mine);
    // The write in hand may still be writing its own temporary file, which it clears by name if
    // it fails.
    steps.tempSuffix = ".now.tmp";
    return s.write(path, text, steps);
}

bool SettingsWriter::waitIdle() {
    Shared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&] { return !s.queued && !s.busy; });
    return s.lastOk;
}

void SettingsWriter::sayNotSaved(const std::string& path, int error) {
    reportProblem("Settings: \"%s\" could not be saved%s%s; what stands there is left as it was.", path.c_str(),
                  error ? ": " : "", error ? std::strerror(error) : "");
}

void SettingsWriter::run(const std::shared_ptr<Shared>& shared) {
    pthread_setname_np(pthread_self(), "settings");
    Shared& s = *shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.changed.wait(lock, [&] { return s.queued || s.stopping; });
        if (!s.queued) break;
        const std::string path = std::move(s.path);
        const std::string text = std::move(s.text);
        s.queued = false;
        s.busy = true;
        const uint64_t mine = s.begin();
        s.busyNumber = mine;
        lock.unlock();
        Steps steps;
        steps.commit = s.gate(mine);
        const bool ok = s.write(path, text, steps);
        const int error = errno;
        const bool overtaken = !ok && s.overtaken(mine);
        if (!ok && !overtaken) sayNotSaved(path, error);
        lock.lock();
        s.busy = false;
        s.lastOk = ok || overtaken;
        s.changed.notify_all();
    }
    s.exited = true;
    s.changed.notify_all();
}
