// The ".anm" reader on arbitrary bytes: every track it keeps must be playable, and a play of it
// must end its update.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/scene/Shape.h"
#include "tests/fuzz/FuzzGuards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzguard::QuietStandardOutput();
    Anim anim(nullptr);
    anim.parse(data, size, "fuzz");
    for (int i = 0; i < anim.trackCount(); ++i) {
        const AnimTrack& t = anim.track(i);
        if (t.keys.size() < 2 || !(t.length > 0.0f)) __builtin_trap();
    }
    Shape node(nullptr);
    std::vector<AnimEvent> events;
    anim.start(&node, 1.0f, 0.0f, false);
    anim.update(1000.0f, events);
    anim.start(&node, -1.0f, 0.0f, true);
    anim.update(1000.0f, events);
    return 0;
}
