// Keyboard repeat timing, in seconds, from the keyboard's delay setting (0 to 3) and speed
// setting (0 to 31).
#pragma once

// Seconds before the first repeat: 0.25, 0.5, 0.75 or 1.0.
float GetKeyRepeatDelay();
// Seconds between repeats: 0.4 at speed 0 down to 1/30 at speed 31.
float GetKeyRepeatRate();

float KeyRepeatDelayForSetting(int delaySetting);
float KeyRepeatRateForSetting(int speedSetting);

// The keyboard settings the two answers follow. The desktop gives no such settings here, so they
// start at the usual values (delay 1, speed 31); out-of-range values are clamped.
void SetKeyboardRepeatSettings(int delaySetting, int speedSetting);
