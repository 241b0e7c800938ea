// A MIDI song: its resource path and alias, the file's bytes for the synthesiser, and the flags
// that the main thread and a fallback worker share (atomics, since both write them).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/scene/Resource.h"

class Music : public Resource {
public:
    static constexpr int kTextBytes = 256;

    explicit Music(SceneHost* host);
    ~Music() override;

    int getType() override { return kTypeMusic; }
    // Frees the song's bytes.
    void clear() override;

    bool looping() const { return looping_ != 0; }
    void setLooping(bool looping) { looping_ = looping ? 1 : 0; }
    bool loaded() const { return loaded_ != 0; }
    const char* path() const { return path_; }
    const char* alias() const { return alias_; }
    void setPathAndAlias(const char* path, const char* alias);
    // The file's bytes; loaded := true.
    void setData(std::vector<uint8_t> data);
    const std::vector<uint8_t>& data() const { return data_; }

    // Set once the synthesiser could not load the song's bytes; later plays go straight to the
    // engine's clock. New bytes, or none, clear it.
    bool synthRefused() const { return synthRefused_ != 0; }
    void setSynthRefused(bool refused) { synthRefused_ = refused ? 1 : 0; }

    bool playing() const { return playing_.load(); }
    void setPlaying(bool playing) { playing_.store(playing); }
    bool stopRequested() const { return stopRequested_.load(); }
    void setStopRequested(bool requested) { stopRequested_.store(requested); }

private:
    uint8_t looping_ = 0;
    uint8_t loaded_ = 0;
    uint8_t synthRefused_ = 0;
    char path_[kTextBytes] = {};
    char alias_[kTextBytes] = {};
    std::atomic<bool> playing_{false};
    std::atomic<bool> stopRequested_{false};
    std::vector<uint8_t> data_;
};
