// Video capture: the frames of a recording written one file each beneath the player's video
// folder, numbered from 0, and the first frame that could not be written said once per recording.
#pragma once

#include <cstdint>

#include "engine/base/FixedString.h"
#include "platform/files/Folder.h"

class VideoCapture {
public:
    // Starts a recording of frames named `name` + number + ".tga" beneath `folder` (opened by the
    // caller; an invalid one writes nothing, its own line already said). The numbering restarts.
    void start(const FixedString& name, platform::Folder folder);
    void stop();
    // Writes the frame as the recording's next file. A frame that could not be written still
    // counts, so numbers keep matching updates; the first such frame of a recording is said.
    void capture(const uint32_t* pixels, int width, int height);

    bool recording() const { return recording_; }
    int32_t counter() const { return counter_; }

private:
    bool recording_ = false;
    // A frame that failed was said in this recording: a full disk fails every frame after it.
    bool failureSaid_ = false;
    FixedString name_;
    int32_t counter_ = 0;
    // Opened once when a recording starts: a frame a tick must not walk the player folder again,
    // and what stands in the way is said once, not at every frame.
    platform::Folder folder_;
};
