// Holds the binding's install preparation at its first read until the test lets it go, so a test
// can act while it runs (readiness, never time).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "lib/UpdateFiles.h"

class HoldingOps : public ombinding::FileOps {
public:
    bool readFile(const std::string& path, std::vector<uint8_t>& out) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            reached_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        return FileOps::readFile(path, out);
    }
    void waitUntilReached() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return reached_; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};
