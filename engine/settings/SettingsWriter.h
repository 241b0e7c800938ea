// Writes the player's settings file away from the frame: the text is made on the main thread and
// handed over whole, and a thread of its own writes it (the write syncs, and so waits as long as a
// busy disk makes it). The last write begun is the one that stands: each takes a number as it
// begins and its file is renamed into place only while no later write has begun, so an older
// text never replaces a newer one, and the exit's write never waits for one in hand.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/files/Folder.h"

class SettingsWriter {
public:
    using Steps = platform::Folder::ReplaceSteps;
    // What writes one text to its path through the given steps: the settings file's own write, or
    // a test's; false with the failing step's errno. The steps' rename refuses (and the write
    // fails) once a later write has begun.
    using Write = std::function<bool(const std::string& path, const std::string& text, const Steps& steps)>;
    SettingsWriter();
    explicit SettingsWriter(Write write);
    // Waits for a queued text and the write in hand, unless a later write has overtaken that one:
    // it can no longer land, and is left to end by itself rather than waited for.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Queues the text for `path` and returns at once; a text queued earlier and not yet begun is
    // dropped, the newer one holding all it held.
    void writeLater(const std::string& path, std::string text);
    // Writes now, on the calling thread, overtaking a write in hand (which then never lands) and
    // dropping a queued one. The disk is waited for at most `syncMillis`: past it the file is put
    // in place unsynced, in the system's cache, and its sync goes on by itself. Answers whether
    // the text was put in place (false with the failing step's errno).
    bool writeNow(const std::string& path, const std::string& text, int syncMillis);
    // Until nothing is queued or in hand; answers whether the last background write succeeded.
    bool waitIdle();
    // Says on standard error that `path` could not be saved, with the system's reason for it
    // (`error`, the failing step's errno; 0 for none known).
    static void sayNotSaved(const std::string& path, int error);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
