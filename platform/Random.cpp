// The process-wide 15-bit generator (main thread only, like every caller of it).
#include "platform/Random.h"

namespace platform {
namespace {
Lcg15 g_random;
}

void seedRandom(uint32_t seed) { g_random.state = seed; }
int nextRandom() { return g_random.next(); }

}  // namespace platform
