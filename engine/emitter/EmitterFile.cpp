// Reader of the ".afx" emitter description.
#include "engine/emitter/EmitterFile.h"

#include "engine/base/TextScanner.h"
#include "engine/scene/Resource.h"

namespace {

// Stops at the first value that fails; earlier values are already written to out, later ones are
// left untouched.
bool readFloats(TextScanner& in, float* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!in.readFloat(out[i])) return false;
    return true;
}

}  // namespace

bool parseEmitterFile(const uint8_t* data, size_t size, EmitterFile& out) {
    TextScanner in(data, size);
    if (!in.readWord(out.name) || !readFloats(in, out.placement, 7)) return false;
    if (!in.readWord(out.texture) || !in.readWord(out.anim)) return false;
    // Reads into a copy, so the three timing values reach out only when all three are read.
    float timing[3] = {out.rate, out.lifetime, out.lifetimeVariance};
    if (!readFloats(in, timing, 3)) return false;
    out.rate = timing[0];
    out.lifetime = timing[1];
    out.lifetimeVariance = timing[2];
    if (!readFloats(in, out.posVariance, 3) || !readFloats(in, out.direction, 3) ||
        !readFloats(in, out.dirVariance, 3) || !readFloats(in, out.accel, 3))
        return false;
    std::string motion;
    // "drift" selects 16; any other word, or none at all, selects 4. The result is true either
    // way.
    out.flags = in.readWord(motion) && namesEqual(motion.c_str(), "drift") ? 16u : 4u;
    return true;
}
