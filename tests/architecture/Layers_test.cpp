// The one-way layers: no source file includes a folder its layer must not reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/architecture/IncludeScan_helpers.h"

namespace {

using layers::LayerRule;

// The storefront's layers, lowest first; each may include only those before it.
const std::vector<std::string> kStorefrontLayers = {"core", "object", "blit", "graphics", "toolkit", "forms", "frontend"};

std::vector<std::string> StorefrontLayersAbove(const std::string& layer) {
    std::vector<std::string> out;
    bool above = false;
    for (const std::string& l : kStorefrontLayers) {
        if (above) out.push_back("storefront/" + l);
        if (l == layer) above = true;
    }
    return out;
}

std::vector<LayerRule> Rules() {
    std::vector<LayerRule> rules = {
        {"platform_reaches_nothing_above_it", "platform", {"engine", "game", "lib", "storefront"}, {}},
        {"engine_never_includes_the_storefront_or_the_game", "engine", {"storefront", "game"}, {}},
        {"storefront_never_includes_engine_game_or_binding", "storefront", {"engine", "game", "lib"}, {}},
        {"game_reaches_the_platform_only_through_the_engine", "game", {"platform"}, {}},
        // Services are handed their state; only the facade's own files see the facade.
        {"engine_services_never_include_the_facade_header", "engine", {"engine/Engine.h"}, {"engine/facade"}},
        // The game uses the facade's operations; the engine's fields and start-up services are not its.
        {"game_never_reaches_the_facade_internals", "game",
         {"engine/facade/EngineState.h", "engine/facade/EngineServices.h", "engine/facade/EngineObjects.h"}, {}},
        // The facade's folder is its own: the one way in is engine/Engine.h, which lies outside it.
        {"engine_reaches_the_facade_folder_only_from_inside", "engine", {"engine/facade"}, {"engine/facade"}},
        {"game_never_includes_from_the_facade_folder", "game", {"engine/facade"}, {}},
        {"binding_never_includes_from_the_facade_folder", "lib", {"engine/facade"}, {}},
    };
    static const char* const kNames[] = {"core", "object", "blit", "graphics", "toolkit", "forms"};
    for (const char* layer : kNames) {
        rules.push_back({std::string("storefront_") + layer + "_includes_no_layer_above_it",
                         std::string("storefront/") + layer, StorefrontLayersAbove(layer), {}});
    }
    return rules;
}

class LayerRules : public ::testing::TestWithParam<LayerRule> {};

TEST_P(LayerRules, NoSourceFileBreaksTheRule) {
    const LayerRule& rule = GetParam();
    const std::vector<std::string> found = layers::Violations(PELMO_SOURCE_DIR, rule);
    std::string list;
    for (const std::string& v : found) list += "\n  " + v;
    EXPECT_TRUE(found.empty()) << rule.name << ": " << found.size() << " forbidden include(s):" << list;
}

INSTANTIATE_TEST_SUITE_P(Repository, LayerRules, ::testing::ValuesIn(Rules()),
                         [](const ::testing::TestParamInfo<LayerRule>& info) { return info.param.name; });

// The same services never reach the process's engine object for their state.
TEST(EngineServices, NeverCallGetEngine) {
    const LayerRule services{"engine_services", "engine", {}, {"engine/facade", "engine/Engine.h"}};
    const std::vector<std::string> found = layers::Calls(PELMO_SOURCE_DIR, services, "getEngine");
    std::string list;
    for (const std::string& v : found) list += "\n  " + v;
    EXPECT_TRUE(found.empty()) << found.size() << " call(s) of getEngine outside the facade:" << list;
}

// The scanner itself, on a small tree: both the root-relative and the relative way into the upper
// layer are found; same-layer, system, commented and unresolvable names are not.
TEST(IncludeScan, FindsForbiddenIncludesByEitherName) {
    const LayerRule rule{"fixture", "storefront/blit", {"storefront/graphics"}, {}};
    const std::vector<std::string> found = layers::Violations(PELMO_TEST_INPUTS, rule);
    const std::vector<std::string> expected = {
        "storefront/blit/Low.cpp:7 -> storefront/graphics/High.h",
        "storefront/blit/Low.cpp:8 -> storefront/graphics/High.h",
    };
    EXPECT_EQ(found, expected);
}

TEST(IncludeScan, AForbiddenFileIsFoundByItsPath) {
    const LayerRule rule{"fixture", "engine", {"engine/Engine.h"}, {"engine/facade"}};
    const std::vector<std::string> expected = {"engine/raster/Service.cpp:3 -> engine/Engine.h"};
    EXPECT_EQ(layers::Violations(PELMO_TEST_INPUTS, rule), expected);
}

TEST(IncludeScan, TheFacadeFolderIsReachedOnlyFromInside) {
    const LayerRule rule{"fixture", "engine", {"engine/facade"}, {"engine/facade"}};
    // The facade's own file includes its internals freely; the facade header is outside the folder.
    const std::vector<std::string> expected = {
        "engine/console/Panel.cpp:3 -> engine/facade/Internal.h",
        "engine/console/Panel.cpp:4 -> engine/facade/Internal.h",
    };
    EXPECT_EQ(layers::Violations(PELMO_TEST_INPUTS, rule), expected);
}

TEST(IncludeScan, CallsAreFoundOutsideCommentsStringsAndLongerNames) {
    const LayerRule rule{"fixture", "engine", {}, {"engine/facade", "engine/Engine.h"}};
    const std::vector<std::string> expected = {"engine/raster/Service.cpp:7 -> getEngine"};
    EXPECT_EQ(layers::Calls(PELMO_TEST_INPUTS, rule, "getEngine"), expected);
}

TEST(IncludeScan, ExceptedFoldersAreSkipped) {
    const LayerRule rule{"fixture", "storefront", {"storefront/graphics"}, {"storefront/blit"}};
    EXPECT_TRUE(layers::Violations(PELMO_TEST_INPUTS, rule).empty());
}

TEST(IncludeScan, FolderMatchIsByWholeName) {
    struct Case {
        const char* name;
        const char* path;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"child", "storefront/blit/Low.h", "storefront/blit", true},
        {"grandchild", "storefront/core/text/X.h", "storefront/core", true},
        {"prefix_of_a_longer_name", "storefront/blitter/X.h", "storefront/blit", false},
        {"the_folder_itself", "storefront/blit", "storefront/blit", false},
        {"unresolved", "", "storefront", false},
    };
    for (const Case& c : cases) EXPECT_EQ(layers::IsInside(c.path, c.folder), c.inside) << c.name;
}

}  // namespace
