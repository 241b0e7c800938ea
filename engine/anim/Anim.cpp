// Anims: the ".anm" reader, plays and the per-frame evaluation of linear keys.
#include "engine/anim/Anim.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/Reports.h"
#include "engine/files/ResourcePaths.h"
#include "engine/base/TextScanner.h"
#include "engine/files/SceneFiles.h"

namespace {

// Blends linearly by how far the time lies between a and b. For a at (time 0, value 0), b at (time
// 2, value 10) and time 0.5 it gives 0 + 0.25 * 10 = 2.5. A time outside a..b extrapolates along
// the same line.
float interpolate(const AnimKey& a, const AnimKey& b, float time) {
    // Two keys at one time would divide by zero: the first key's value holds.
    if (b.time == a.time) return a.value;
    return a.value + (time - a.time) / (b.time - a.time) * (b.value - a.value);
}

// The first k with keys[k].time <= time < keys[k + 1].time, or -1 when none holds the time.
int segmentOf(const std::vector<AnimKey>& keys, float time) {
    // No segment is found for a time equal to the last key's time or below the first key's. The
    // scan is linear in the key count.
    for (size_t k = 0; k + 1 < keys.size(); ++k)
        if (keys[k].time <= time && time < keys[k + 1].time) return static_cast<int>(k);
    return -1;
}

// Why a track breaks the limits every evaluation relies on, or null when it keeps them.
const char* trackFault(const std::vector<AnimKey>& keys) {
    // The negated comparisons also catch NaN times. With rising times and finite ends every key
    // time is finite, and a last key above 0 gives the positive length that evaluate wraps by.
    if (keys.size() < 2) return "fewer than two keys";
    for (size_t k = 0; k + 1 < keys.size(); ++k)
        if (!(keys[k + 1].time > keys[k].time)) return "key times that do not rise";
    if (!(keys.back().time > 0.0f) || !std::isfinite(keys.back().time) || !std::isfinite(keys.front().time))
        return "no length";
    return nullptr;
}

}  // namespace

Anim::Anim(SceneHost* host) : Resource(host) {}

Anim::~Anim() = default;

void Anim::clear() {
    looping_ = false;
    // Plays point into the tracks: they go with them.
    plays_.clear();
    tracks_.clear();
}

void Anim::load(const char* name) {
    length_ = 0.0f;
    setName(name);
    std::vector<uint8_t> bytes;
    std::string path;
    if (!readTyped(ResourceKind::Anim, name, bytes, path)) {
        // A read cut short by a stop signal is no missing file.
        if (!resourceReadsCancelled()) debugPrint("Unable to locate anim file %s.", path.c_str());
        return;
    }
    parse(bytes.data(), bytes.size(), name);
}

bool Anim::parse(const uint8_t* data, size_t size, const char* name) {
    TextScanner in(data, size);
    uint32_t trackCount = 0;
    uint32_t loopFlag = 0;
    // Only a missing track count or loop flag rejects the file. Later failures just stop reading
    // and keep the tracks already added, so the answer is still true.
    if (!in.readUnsigned(trackCount) || !in.readUnsigned(loopFlag)) {
        debugPrint("Anim %s: no header", name ? name : "");
        return false;
    }
    looping_ = loopFlag != 0;
    // Counts come from the file: every track and key is read only while the text lasts.
    for (uint32_t t = 0; t < trackCount; ++t) {
        std::string plug;
        uint32_t keyCount = 0;
        if (!in.readWord(plug) || !in.readUnsigned(keyCount)) break;
        std::vector<AnimKey> keys;
        bool complete = true;
        for (uint32_t k = 0; k < keyCount; ++k) {
            AnimKey key{};
            if (!in.readFloat(key.time) || !in.readFloat(key.value)) {
                complete = false;
                break;
            }
            keys.push_back(key);
        }
        // A track whose keys ran out is still checked, so its complete keys may still form a valid
        // track; reading stops after it.
        if (const char* fault = trackFault(keys)) {
            debugPrint("Anim %s: track %s dropped: %s", name ? name : "", plug.c_str(), fault);
        } else {
            addTrack(plug.c_str(), keys);
        }
        if (!complete) break;
    }
    return true;
}

bool Anim::addTrack(const char* plugName, const std::vector<AnimKey>& keys) {
    if (trackFault(keys)) return false;
    auto track = std::make_unique<AnimTrack>();
    // snprintf cuts the plug name to 31 bytes and always terminates it; a null name becomes empty.
    std::snprintf(track->plugName, sizeof track->plugName, "%s", plugName ? plugName : "");
    track->keys = keys;
    track->length = keys.back().time;
    // The anim's length is that of its longest track and only grows as tracks are added.
    if (track->length > length_) length_ = track->length;
    tracks_.push_back(std::move(track));
    return true;
}

void Anim::start(Resource* node, float rate, float time, bool timeFromLength) {
    if (!node) return;
    // Each track gets its own play on the node, with its plug set at once to the first key's
    // value. With timeFromLength the play starts at that track's own length, its end, which is
    // where a negative rate begins.
    for (const auto& track : tracks_) {
        float* target = node->findPlug(track->plugName);
        *target = track->keys.front().value;
        plays_.push_back(AnimPlay{node, track.get(), target, timeFromLength ? track->length : time, rate});
    }
}

void Anim::stopNode(Resource* node) {
    // Plays after an erased one move down, so play indices queued earlier no longer name the same
    // plays.
    std::erase_if(plays_, [node](const AnimPlay& p) { return p.node == node; });
}

void Anim::rewindNode(Resource* node) {
    for (AnimPlay& p : plays_)
        if (p.node == node) p.time = 0.0f;
}

bool Anim::drives(const Resource* node) const {
    for (const AnimPlay& p : plays_)
        if (p.node == node) return true;
    return false;
}

void Anim::update(float dt, std::vector<AnimEvent>& events) {
    // i advances only when the play stays, because erasing shifts the next play into slot i. The
    // index handed on is the play's place at this moment.
    for (size_t i = 0; i < plays_.size();) {
        if (evaluate(plays_[i], static_cast<int>(i), dt, events))
            plays_.erase(plays_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

bool Anim::evaluate(AnimPlay& p, int index, float dt, std::vector<AnimEvent>& events) {
    // A zero rate finishes the play at once, with no event and without touching the plug.
    if (p.rate == 0.0f) return true;
    const std::vector<AnimKey>& keys = p.track->keys;
    const float length = p.track->length;
    // For dt 0.016, scale 1 and rate -2 the time moves back by 0.032.
    p.time += dt * scale_ * p.rate;
    // A time that is no number (a scale or rate of infinity or NaN) starts again from 0.
    if (std::isnan(p.time)) p.time = 0.0f;
    if (p.rate > 0.0f) {
        if (looping_) {
            // Forward looping queues one looped event per length passed. With length 2 and time
            // 5.5, events are queued at 5.5 and 3.5 and the time ends at 1.5.
            for (int loops = 0; p.time >= length;) {
                events.push_back(AnimEvent{p.node, this, index, 0});
                const float next = p.time - length;
                // Subtracting may stop lowering the time (a float too large to change), or the cap
                // may be reached. Either way fmod wraps in one step, and a NaN from an infinite
                // time falls to 0.
                if (!(next < p.time) || ++loops >= kMaxLoopsPerUpdate) {
                    p.time = std::fmod(next, length);
                    if (!(p.time >= 0.0f)) p.time = 0.0f;
                    break;
                }
                p.time = next;
            }
        } else if (p.time >= length) {
            events.push_back(AnimEvent{p.node, this, index, 1});
            *p.target = keys.back().value;
            return true;
        }
        const int k = segmentOf(keys, p.time);
        // No segment holds the time here, which means it is below the first key. The last key is
        // then paired with the first when looping, or with itself, which interpolate answers with
        // the last key's value.
        if (k < 0) {
            const AnimKey& second = looping_ ? keys.front() : keys.back();
            *p.target = interpolate(keys.back(), second, p.time);
        } else {
            *p.target = interpolate(keys[static_cast<size_t>(k)], keys[static_cast<size_t>(k) + 1], p.time);
        }
        return false;
    }
    if (looping_) {
        // Backward looping mirrors the forward case by adding the length. Length 2 and time -0.5
        // give one looped event and time 1.5.
        for (int loops = 0; p.time < 0.0f;) {
            events.push_back(AnimEvent{p.node, this, index, 0});
            const float next = p.time + length;
            if (!(next > p.time) || ++loops >= kMaxLoopsPerUpdate) {
                // fmod keeps the sign of a negative time, hence the added length. Anything still
                // outside [0, length), such as NaN, becomes 0.
                p.time = std::fmod(next, length);
                if (p.time < 0.0f) p.time += length;
                if (!(p.time >= 0.0f && p.time < length)) p.time = 0.0f;
                break;
            }
            p.time = next;
        }
    } else if (p.time < 0.0f) {
        // A non-looping play that runs below 0 finishes at the first key's value.
        events.push_back(AnimEvent{p.node, this, index, 1});
        p.time = 0.0f;
        *p.target = keys.front().value;
        return true;
    }
    int k = segmentOf(keys, p.time);
    // A time at or past the last key, or below the first, falls back to the last segment.
    if (k < 0) k = static_cast<int>(keys.size()) - 2;
    *p.target = interpolate(keys[static_cast<size_t>(k)], keys[static_cast<size_t>(k) + 1], p.time);
    return false;
}
