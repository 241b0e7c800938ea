// The process-wide blit-type list: every standard registry at its fixed index.
#include <gtest/gtest.h>

#include "storefront/blit/BlendRegistry.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/TransparentMaskRegistry.h"
#include "storefront/graphics/BlitTypeRegistry.h"

namespace {

// The process-wide list must hold exactly five entries, with each name and its registry at the
// same index, in the order of `cases`.
TEST(BlitTypeRegistry, StandardTypesSitAtTheirFixedIndices)
{
    struct Case {
        const char* name;
        ConverterRegistry* registry;
    };
    const Case cases[] = {
        {"Normal", &NormalRegistry::Instance()},
        {"Transparent Mask", &TransparentMaskRegistry::Instance()},
        {"Blend Black Bias", &BlendRegistry::BlackBias()},
        {"Blend Test Light", &BlendRegistry::TestLight()},
        {"Blend Amplify Light", &AmplifyBlendRegistry::Instance()},
    };
    BlitTypeRegistry& list = BlitTypeRegistry::Instance();
    ASSERT_EQ(list.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(list.GetNameAt(i).c_str(), cases[i].name) << cases[i].name;
        EXPECT_EQ(list.GetRegistryAt(i), cases[i].registry) << cases[i].name;
        // IndexOf must give back the position that GetNameAt reported, so looking up a name and
        // then its index is consistent.
        EXPECT_EQ(list.IndexOf(cases[i].name), static_cast<int32_t>(i)) << cases[i].name;
    }
    // The two blend variants must be distinct registry objects, otherwise indices 2 and 3 would
    // draw alike.
    EXPECT_NE(&BlendRegistry::BlackBias(), &BlendRegistry::TestLight());
}

} // namespace
