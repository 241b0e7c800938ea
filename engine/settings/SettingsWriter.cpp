// The settings file's writer thread: one queued text at a time, written in order.
#include "engine/settings/SettingsWriter.h"

#include <pthread.h>

#include "engine/base/Reports.h"
#include "engine/settings/ConfigStore.h"

SettingsWriter::SettingsWriter()
    : SettingsWriter([](const std::string& path, const std::string& text) {
          return ConfigStore::writeText(path.c_str(), text);
      }) {}

SettingsWriter::SettingsWriter(Write write) : write_(std::move(write)) {}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SettingsWriter::writeLater(const std::string& path, std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path_ = path;
        text_ = std::move(text);
        queued_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

bool SettingsWriter::writeNow(const std::string& path, const std::string& text) {
    // The queued text is dropped before the wait: the thread, let go by the write in hand, could
    // otherwise take it first and make this wait for a second write this one replaces anyway.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_ = false;
    }
    changed_.notify_all();
    std::lock_guard<std::mutex> write(writing_);
    return write_(path, text);
}

bool SettingsWriter::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queued_ && !busy_; });
    return lastOk_;
}

void SettingsWriter::run() {
    pthread_setname_np(pthread_self(), "settings");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return queued_ || stopping_; });
        if (!queued_) return;
        // The write lock is taken before the text is, so that a writeNow that comes meanwhile either
        // drops this text while queued or waits for its write to end.
        lock.unlock();
        std::unique_lock<std::mutex> write(writing_);
        lock.lock();
        if (!queued_) continue;
        const std::string path = std::move(path_);
        const std::string text = std::move(text_);
        queued_ = false;
        busy_ = true;
        lock.unlock();
        const bool ok = write_(path, text);
        if (!ok)
            reportProblem("Settings: \"%s\" could not be saved; what stands there is left as it was.", path.c_str());
        write.unlock();
        lock.lock();
        busy_ = false;
        lastOk_ = ok;
        changed_.notify_all();
    }
}
