// The threads of the test process, by id, for checks that no thread a case started outlives it.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <thread>

inline std::set<std::string> threadsOfThisProcess() {
    std::set<std::string> ids;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec))
        ids.insert(task.path().filename().string());
    return ids;
}

// A runtime that starts a thread of its own, for good, at the process's first thread start
// (ThreadSanitizer's) has it running once this returns: taken before a case's list, it is not
// counted among the threads the case started.
inline void startRuntimeThreads() {
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)started;
}
