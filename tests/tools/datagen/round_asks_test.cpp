// What a level asks is a round figure, read at a glance on its start screen: the winning score and
// what a retry takes off it are whole fifties on every map and tutorial level.
#include <gtest/gtest.h>

#include <string>

#include "tools/datagen/GeneratedData_helpers.h"

namespace {

using namespace gendata;

TEST(GeneratedLevels, EveryLevelAsksAWholeFiftyAndARetryTakesOffOne) {
    const Settings game = readSettings("game.cfg");
    const struct {
        const char* kind;
        const char* countKey;
    } kinds[] = {{"tutorial", "tutorialCount"}, {"map", "mapCount"}};
    for (const auto& k : kinds) {
        const int count = getInt(game, k.countKey);
        ASSERT_GT(count, 0) << k.countKey;
        for (int n = 1; n <= count; ++n) {
            const std::string file = std::string("configs/") + k.kind + std::to_string(n) + ".cfg";
            const Settings s = readSettings(file);
            const int winScore = getInt(s, "winScore");
            EXPECT_GT(winScore, 0) << file;
            EXPECT_EQ(winScore % 50, 0) << file << ": winScore " << winScore;
            const int retry = getInt(s, "scoreChallengeDelta");
            EXPECT_LT(retry, 0) << file;
            EXPECT_EQ(retry % 50, 0) << file << ": scoreChallengeDelta " << retry;
        }
    }
}

}  // namespace
