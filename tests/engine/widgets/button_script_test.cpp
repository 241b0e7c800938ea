// A clicked button runs its script through the engine, after reporting the click; a release
// outside, a check box or a released button runs nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"

namespace {

// Stands in for the engine's script runner: each run adds "script " and the name to the shared log
// and answers true, so the log shows whether the script ran and whether it came before or after
// the click report.
struct ScriptEngine : Engine {
    bool executeScript(const FixedString& name) override {
        FixedString n = name;
        log.push_back(std::string("script ") + n.toNarrow());
        return true;
    }
    std::vector<std::string> log;
};

// Adds "up" to the same engine's log for each release report, so the order of report and script
// shows in one list; with releaseOnUp set it takes the button out of the engine's node list inside
// the report, and the "released by the report" case then expects no script after it.
struct ClickLog : ScreenListener {
    explicit ClickLog(ScriptEngine& e) : engine(e) {}
    void onButtonUp(Button* b) override {
        engine.log.push_back("up");
        if (releaseOnUp) engine.state().allNodes_.remove(b);
    }
    ScriptEngine& engine;
    bool releaseOnUp = false;
};

struct ScriptCase {
    const char* name;
    int releaseX;
    bool releaseOnUp;
    const char* script;
    std::vector<std::string> expected;
};

// The press is always at (5, 5), inside the 10 x 10 button; a release at x 5 is inside and at x 50
// outside, where not even the report is logged. An empty script name logs the report alone.
TEST(ButtonScript, RunsOnAClickInsideAfterTheReport) {
    const ScriptCase cases[] = {
        {"click", 5, false, "go.asc", {"up", "script go.asc"}},
        {"no script", 5, false, "", {"up"}},
        {"release outside", 50, false, "go.asc", {}},
        {"released by the report", 5, true, "go.asc", {"up"}},
    };
    for (const ScriptCase& c : cases) {
        ScriptEngine engine;
        ClickLog listener(engine);
        listener.releaseOnUp = c.releaseOnUp;
        engine.setListener(&listener);
        Button button(&engine.sceneHost());
        engine.state().allNodes_.append(&button);
        engine.windowSetWidth(&button, 10);
        engine.windowSetHeight(&button, 10);
        engine.buttonSetScript(&button, c.script);
        button.leftPress(5, 5);
        button.leftRelease(c.releaseX, 5);
        EXPECT_EQ(engine.log, c.expected) << c.name;
        // The listener is cleared before the case's engine and listener leave scope at the end of
        // the loop body.
        engine.setListener(nullptr);
        engine.state().allNodes_.remove(&button);
    }
}

// No listener is set, so the log can only fill through a script run; the box still toggles to
// checked on the click.
TEST(ButtonScript, CheckBoxesNeverRunTheirScript) {
    ScriptEngine engine;
    Checkbox box(&engine.sceneHost());
    engine.state().allNodes_.append(&box);
    engine.windowSetWidth(&box, 10);
    engine.windowSetHeight(&box, 10);
    engine.buttonSetScript(&box, "go.asc");
    box.leftPress(5, 5);
    box.leftRelease(5, 5);
    EXPECT_TRUE(engine.log.empty());
    EXPECT_TRUE(engine.checkboxGetChecked(&box));
    engine.state().allNodes_.remove(&box);
}

}  // namespace
