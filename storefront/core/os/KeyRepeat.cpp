// The factors are single-precision constants; the sums are taken in double precision.
#include "storefront/core/os/KeyRepeat.h"

namespace {

// The defaults give a 0.5 s delay and a rate of about 1/30 s.
int g_delaySetting = 1;
int g_speedSetting = 31;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

float KeyRepeatDelayForSetting(int delaySetting) {
    // (1/3) x 0.75 is 0.25, so the delay is 0.25 x n + 0.25. Setting 2 gives 0.5 + 0.25 = 0.75 s.
    const double n = Clamp(delaySetting, 0, 3);
    return static_cast<float>(n * static_cast<double>(0.33333334f) * static_cast<double>(0.75f) +
                              static_cast<double>(0.25f));
}

float KeyRepeatRateForSetting(int speedSetting) {
    // The steps count down from the fastest speed. Speed 31 gives 0 steps and about 0.0333 s.
    // Speed 0 gives 31 x (1/31) x 0.3667 + 0.0333, about 0.4 s.
    const double steps = 31 - Clamp(speedSetting, 0, 31);
    return static_cast<float>(steps * static_cast<double>(0.032258064f) * static_cast<double>(0.36666667f) +
                              static_cast<double>(0.033333335f));
}

float GetKeyRepeatDelay() { return KeyRepeatDelayForSetting(g_delaySetting); }
float GetKeyRepeatRate() { return KeyRepeatRateForSetting(g_speedSetting); }

// The settings are stored already clamped.
void SetKeyboardRepeatSettings(int delaySetting, int speedSetting) {
    g_delaySetting = Clamp(delaySetting, 0, 3);
    g_speedSetting = Clamp(speedSetting, 0, 31);
}
