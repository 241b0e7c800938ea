// Headless audio output: a thread that takes finished frames from the mix made ahead, on an
// audio clock, so voices start, play and end in real time with no sound card; the frames are
// dropped. The mix itself is made on the mixing thread, as for a sound card.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/MixAhead.h"

namespace platform {
namespace {

class HeadlessAudio : public AudioBackend {
public:
    ~HeadlessAudio() override { close(); }
    const char* name() const override { return "headless"; }

    bool open(Mixer& mixer) override {
        close();
        const uint32_t rate = mixer.outputRate();
        // The clock takes a period's frames at a time; the ring holds more than that.
        const size_t request = static_cast<size_t>(rate) * kPeriod.count() / 1000;
        ahead_ = std::make_unique<MixAhead>(mixer, mixPeriodFrames(rate), mixAheadFrames(rate, request));
        ahead_->prime();
        // No priority of its own: nobody listens.
        ahead_->start(false, nullptr);
        stopping_ = false;
        thread_ = std::thread([this, rate] { run(rate); });
        return true;
    }

    DeviceCounts deviceCounts() const override { return deviceCountsOf(ahead_.get()); }

    void close() override {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        ahead_.reset();
    }

private:
    // Nobody listens, so the clock's period costs only wake-ups: each period wakes this thread and
    // the mixing thread. 40 ms keeps voices' starts and ends within a few frames of the game's
    // while an idle game wakes a quarter as often as at a sound card's 10 ms.
    static constexpr auto kPeriod = std::chrono::milliseconds(40);

    void run(uint32_t rate) {
        // Named as the other sound threads are, so a look at the game's threads counts it as sound.
        pthread_setname_np(pthread_self(), "audio-out");
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        uint64_t pulled = 0;
        std::vector<int16_t> block;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, kPeriod, [this] { return stopping_; });
            if (stopping_) break;
            // Frames owed by the clock since the start, at most a tenth of a second at once.
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const uint64_t due = static_cast<uint64_t>(seconds * rate);
            uint64_t owed = due > pulled ? due - pulled : 0;
            if (owed > rate / 10) {
                pulled = due - rate / 10;
                owed = rate / 10;
            }
            if (owed == 0) continue;
            block.resize(static_cast<size_t>(owed) * 2);
            lock.unlock();
            ahead_->pull(block.data(), static_cast<size_t>(owed));
            lock.lock();
            pulled += owed;
        }
    }

    std::unique_ptr<MixAhead> ahead_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> createHeadlessAudio() { return std::make_unique<HeadlessAudio>(); }

}  // namespace platform
