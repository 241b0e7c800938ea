// Keyframe animations: tracks of linear keys, each driving one named float plug of a node. One
// anim plays on many nodes at once, every play keeping its own time and rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/AnimEvent.h"
#include "engine/scene/Resource.h"

struct AnimKey {
    float value;
    float time;  // seconds
};

struct AnimTrack {
    static constexpr int kPlugNameBytes = 32;
    std::vector<AnimKey> keys;
    char plugName[kPlugNameBytes] = {};
    float length = 0.0f;  // the time of the last key
};

struct AnimPlay {
    Resource* node;
    AnimTrack* track;
    float* target;  // the node's plug
    float time;
    float rate;
};

class Anim : public Resource {
public:
    // Loops one play may report in one update; beyond it the time is wrapped without reports, so
    // a huge frame delta or scale cannot stall the frame or fill memory with events.
    static constexpr int kMaxLoopsPerUpdate = 1000;

    explicit Anim(SceneHost* host);
    ~Anim() override;

    int getType() override { return kTypeAnim; }
    void clear() override;

    // Names the anim and reads "/anims/<name>.anm"; a file that cannot be read leaves it empty.
    void load(const char* name);
    // Reads the text of an ".anm" file. Tracks with fewer than two keys, keys whose times do not
    // rise, or a last key at or below 0 are dropped with a debug line. False when the header
    // cannot be read.
    bool parse(const uint8_t* data, size_t size, const char* name);
    // Appends a track whose keys keep the data limits; false (and nothing added) otherwise.
    bool addTrack(const char* plugName, const std::vector<AnimKey>& keys);

    // Starts every track on the node at the given time and rate; the caller stops the node first.
    void start(Resource* node, float rate, float time, bool timeFromLength);
    // Drops every play of the node, without reports.
    void stopNode(Resource* node);
    // Every play of the node goes back to time 0.
    void rewindNode(Resource* node);
    bool drives(const Resource* node) const;
    void stopAll() { plays_.clear(); }

    // Advances every play by dt seconds, queuing finished and looped events.
    void update(float dt, std::vector<AnimEvent>& events);

    int trackCount() const { return static_cast<int>(tracks_.size()); }
    const AnimTrack& track(int i) const { return *tracks_[static_cast<size_t>(i)]; }
    const std::vector<AnimPlay>& plays() const { return plays_; }

    bool looping_ = true;
    float length_ = 0.0f;
    float scale_ = 1.0f;

private:
    // True when the play has finished and leaves the list.
    bool evaluate(AnimPlay& play, int index, float dt, std::vector<AnimEvent>& events);

    std::vector<std::unique_ptr<AnimTrack>> tracks_;
    std::vector<AnimPlay> plays_;
};
