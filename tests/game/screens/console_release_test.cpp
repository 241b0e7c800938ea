// Console releases against the game's own nodes on its shipped data: a node the game holds is never
// freed by a command, so no screen reads freed memory afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Reports.h"
#include "game/app/GameShared.h"
#include "game/app/GameStartup.h"
#include "game/play/GameScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayScreen.h"
#include "tests/game/effects/DataEngine.h"

namespace {

// Each command names a node the game holds. The node must stay at the same address afterwards, and
// the menu must still show with its own root.
TEST(ConsoleReleaseOnShippedData, TheMenusNodesStayWhenTheConsoleReleasesThem) {
    DataEngine data;
    ASSERT_TRUE(data.ready()) << "the build's run folder with the game's data is missing";
    Engine& e = data.engine();
    GameShared shared(e);
    shared.setBackground(e.loadSprite(FixedString("background")));
    shared.setFades(e.loadAnim(FixedString("fadein")), e.loadAnim(FixedString("fadeout")));
    std::unique_ptr<PlayScreen> play = makePlayScreen(e, shared);
    MenuScreen menu(e, shared);
    shared.setScreens(play.get(), &menu, nullptr, nullptr, nullptr);
    menu.build();
    std::vector<std::string> lines;
    // The sink must be a lambda without captures, so a static pointer is how it reaches the local
    // vector.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    reports::setDebugSink([](const char* line) { sink->push_back(line); });
    for (const char* line : {"releaseShape menu_root", "releaseSprite background", "releaseAnim fadein"}) {
        // The node name is the text after the first space, e.g. "releaseShape menu_root" gives
        // "menu_root".
        const std::string name = std::string(line).substr(std::string(line).find(' ') + 1);
        Resource* before = e.findNode(FixedString(name.c_str()));
        ASSERT_NE(before, nullptr) << name;
        // A refused command returns false, and the same node must still be found under its name.
        EXPECT_FALSE(e.executeCommand(FixedString(line))) << line;
        EXPECT_EQ(e.findNode(FixedString(name.c_str())), before) << line;
    }
    // Cleared before lines goes out of scope, so no later report writes through the pointer.
    reports::setDebugSink(nullptr);
    // Expects one debug line per command; only the first line's wording is checked.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("menu_root belongs to the game and is not released"), std::string::npos) << lines[0];
    menu.show();
    EXPECT_EQ(e.sceneGetRoot(), menu.root());
    // The listener is cleared because menu, declared after data, is destroyed before data's
    // engine.
    e.setListener(nullptr);
}

}  // namespace
