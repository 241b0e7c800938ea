// The value exports: answers the game may pass straight back in.
#include <gtest/gtest.h>

#include <string>

#include "api/OmbriskApi.h"

namespace {

TEST(ValueExports, PreviousAnswerPassedBackAsTheDefault) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"short", "first"},
        {"empty", ""},
        {"long", std::string(500, 'v')},
    };
    for (const auto& c : cases) {
        const char* first = omdll_GetValueAsString("Colour", c.text.c_str());
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(std::string(first), c.text) << c.name;
        // The previous answer as the default: it must still be readable while it is copied.
        const char* second = omdll_GetValueAsString("Colour", first);
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(std::string(second), c.text) << c.name;
    }
}

}  // namespace
