// Writes the player's settings file away from the frame: the text is made on the main thread and
// handed over whole, and a thread of its own writes it (the write syncs, and so waits as long as a
// busy disk makes it). Writes happen in the order they were asked for, so an older text never
// replaces a newer one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class SettingsWriter {
public:
    // What writes one text to its path: the settings file's own write, or a test's.
    using Write = std::function<bool(const std::string& path, const std::string& text)>;
    SettingsWriter();
    explicit SettingsWriter(Write write);
    // Waits for a write in hand (one file's sync) and the one queued behind it.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Queues the text for `path` and returns at once; a text queued earlier and not yet begun is
    // dropped, the newer one holding all it held.
    void writeLater(const std::string& path, std::string text);
    // Writes now, on the calling thread, after a write already in hand (never before it, which
    // could leave the older text in place); a queued one is dropped. Answers whether it was written.
    bool writeNow(const std::string& path, const std::string& text);
    // Until nothing is queued or in hand; answers whether the last background write succeeded.
    bool waitIdle();

private:
    void run();

    const Write write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Held for the whole of each write, by the thread or by writeNow.
    std::mutex writing_;
    std::thread thread_;
    std::string path_;
    std::string text_;
    bool queued_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    bool lastOk_ = true;
};
