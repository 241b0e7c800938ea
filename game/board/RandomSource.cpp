// The engine-backed and the self-contained random sources.
#include "game/board/RandomSource.h"

#include "engine/base/FixedString.h"

// Values come from the overriding next(), so a SeededRandom or a scripted source decides every
// draw.
float RandomSource::randomFloat(float lo, float hi) {
    return randomFloatWith(lo, hi, [this] { return next(); });
}

int EngineRandom::next() { return randomInt(); }

// The state wraps modulo 2^32 through unsigned overflow. Bits 16 to 30 are returned, which always
// gives 0 to 32767.
int SeededRandom::next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
}
