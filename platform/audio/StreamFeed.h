// Filling a sound server's playback stream on its own request, as a plain single-threaded client
// does: the whole of what the server asks for, mixed where it is asked, so the stream's buffer
// stays full and depends on that one thread alone being scheduled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/Mixer.h"

namespace platform {

// What the feed needs of a playback stream (a sound server's, or a test's stand-in).
class PlaybackStream {
public:
    virtual ~PlaybackStream() = default;
    // Bytes the server asks for now.
    virtual size_t writableBytes() = 0;
    // Room for up to `bytes` bytes; `bytes` becomes the room given (it may be less); null when the
    // stream refuses.
    virtual void* beginWrite(size_t& bytes) = 0;
    // Hands the first `bytes` of the room over; false when the stream refuses them.
    virtual bool commitWrite(void* data, size_t bytes) = 0;
};

// The mix's step inside a write: a few milliseconds, so the mixer's scratch stays small and a
// song still being rendered ahead is waited for one chunk at a time.
constexpr size_t kFeedPieceFrames = 256;

// Writes every frame `stream` asks for (16-bit stereo), mixed by `mixer` in pieces of at most
// `pieceFrames`, the game's commands applied before each piece in the order given. Answers the
// frames written.
size_t feedStream(PlaybackStream& stream, Mixer& mixer, size_t pieceFrames = kFeedPieceFrames);

}  // namespace platform
