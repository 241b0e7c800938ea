// Video capture: numbered frame files of a recording, and what stops them said once.
#include "engine/video/VideoCapture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/Reports.h"
#include "engine/video/VideoDevice.h"

void VideoCapture::start(const FixedString& name, platform::Folder folder) {
    name_ = name;
    recording_ = true;
    // Each recording reports its own first failure and numbers its frames from 0.
    failureSaid_ = false;
    counter_ = 0;
    folder_ = std::move(folder);
}

void VideoCapture::stop() {
    recording_ = false;
    folder_ = platform::Folder();
}

void VideoCapture::capture(const uint32_t* pixels, int width, int height) {
    if (!recording_) return;
    char name[1200];
    // The name "clip" with counter 7 gives "clip7.tga".
    std::snprintf(name, sizeof name, "%s%d.tga", name_.toNarrow(), counter_);
    // A null frame or an invalid folder writes nothing and reports nothing, yet the frame is still
    // counted below.
    if (pixels && folder_.valid() && !writeTga32(folder_, name, pixels, width, height) && !failureSaid_) {
        failureSaid_ = true;
        // errno is read before reportProblem runs, so the report shows the write's own error.
        const int why = errno;
        reportProblem("Recording: frame \"%s\" could not be written (%s); frames that cannot be written are "
                      "dropped until the recording stops.",
                      folder_.pathOf(name).c_str(), why ? std::strerror(why) : "a write failed");
    }
    ++counter_;
}
