// The menu's scale, surface size and offsets for game areas of every shape.
#include <gtest/gtest.h>

#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuSurface.h"

namespace {

// The cases expect the scale to be the smaller of width/1024 and height/768, the surface to be
// 1024x768 times it, and each offset half the spare room. For 1280x1024, 1.25 beats 1.333, so the
// surface is 1280x960 and offsetY is 64/2 = 32. For 1000x755 the spare 5 rows give 2.
TEST(MenuSurfaceGeometry, DesignIsScaledToFitAndCentred) {
    const struct {
        const char* name;
        int32_t width, height;
        float scale;
        int32_t surfaceWidth, surfaceHeight, offsetX, offsetY;
    } cases[] = {
        {"design size", 1024, 768, 1.0f, 1024, 768, 0, 0},
        {"smaller 4:3", 800, 600, 0.78125f, 800, 600, 0, 0},
        {"taller than 4:3", 1280, 1024, 1.25f, 1280, 960, 0, 32},
        {"wider than 4:3", 1280, 720, 0.9375f, 960, 720, 160, 0},
        {"odd margin rounds toward zero", 1000, 755, 0.9765625f, 1000, 750, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKelvaneState& s = GetKelvaneState();
        s.SetMenuGeometry(c.width, c.height);
        int32_t w = 0, h = 0;
        MenuSurface::ScaledDesignSize(s.GetScale(), w, h);
        EXPECT_FLOAT_EQ(s.GetScale(), c.scale);
        EXPECT_EQ(w, c.surfaceWidth);
        EXPECT_EQ(h, c.surfaceHeight);
        EXPECT_EQ(s.GetOffsetX(), c.offsetX);
        EXPECT_EQ(s.GetOffsetY(), c.offsetY);
        // The menu size keeps the whole area asked for, not the scaled surface.
        EXPECT_EQ(s.GetMenuWidth(), c.width);
        EXPECT_EQ(s.GetMenuHeight(), c.height);
    }
}

// An empty area has no shape to fit: the last geometry stays rather than dividing by zero.
TEST(MenuSurfaceGeometry, EmptyAreaKeepsTheLastGeometry) {
    CKelvaneState& s = GetKelvaneState();
    s.SetMenuGeometry(1280, 720);
    // A zero width and a negative height are both refused, so the 1280x720 values checked below
    // survive both calls.
    s.SetMenuGeometry(0, 600);
    s.SetMenuGeometry(800, -1);
    EXPECT_EQ(s.GetMenuWidth(), 1280);
    EXPECT_EQ(s.GetOffsetX(), 160);
    EXPECT_FLOAT_EQ(s.GetScale(), 0.9375f);
}

}  // namespace
