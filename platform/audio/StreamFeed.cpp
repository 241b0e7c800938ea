// The whole request, mixed piece by piece straight into the room the stream lends.
#include "platform/audio/StreamFeed.h"

#include <algorithm>

namespace platform {

namespace {
// One 16-bit stereo frame is two channels of two bytes each, so byte counts turn into frames by
// dividing by 4.
constexpr size_t kFrameBytes = 4;
}  // namespace

size_t feedStream(PlaybackStream& stream, Mixer& mixer, size_t pieceFrames) {
    // Without this fallback, a piece of 0 frames would never advance `done` in the mixing loop
    // below.
    if (pieceFrames == 0) pieceFrames = kFeedPieceFrames;
    size_t wanted = stream.writableBytes() / kFrameBytes;
    size_t written = 0;
    while (wanted > 0) {
        size_t bytes = wanted * kFrameBytes;
        void* room = stream.beginWrite(bytes);
        // beginWrite may shrink `bytes` to the room actually lent, so only whole frames of that
        // room are mixed; e.g. 4096 bytes wanted but 1002 given gives 250 frames, and the loop
        // asks again for the rest.
        const size_t frames = std::min(wanted, bytes / kFrameBytes);
        if (!room || frames == 0) break;
        int16_t* stereo = static_cast<int16_t*>(room);
        for (size_t done = 0; done < frames;) {
            const size_t piece = std::min(pieceFrames, frames - done);
            // Each frame holds two int16 samples, so a piece starts `done * 2` samples into the
            // room.
            mixer.mix(stereo + done * 2, static_cast<int>(piece));
            done += piece;
        }
        if (!stream.commitWrite(room, frames * kFrameBytes)) break;
        written += frames;
        wanted -= frames;
    }
    return written;
}

}  // namespace platform
