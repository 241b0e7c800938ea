// Small value types shared by the window tree: points in screen coordinates.
#pragma once

#include <cstdint>

struct JPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const JPoint&) const = default;
};

// Placement flags, OR-ed with the parent's default placement flags.
enum PlacementFlags : uint32_t {
    kPlaceNoGrow = 1,      // the parent does not grow to hold the window
    kPlacePixels = 2,      // offsets are pixels, not font units
    kPlaceNoGap = 4,       // a growing parent keeps no gap
};

// The offset that asks for the default spacing.
constexpr int32_t kDefaultSpacing = -1000;
