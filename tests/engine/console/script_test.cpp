// Script files: cutting commands, joins across lines and comments, scripts that run themselves,
// missing files, and the history saved by the console replayed with exec.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console_support.h"
#include "engine/facade/EngineState.h"
#include "platform/process/StopSignals.h"
#include "engine/console/Console.h"
#include "engine/console/ScriptReader.h"

namespace {

std::vector<std::string> cut(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    char command[kScriptCommandBytes];
    while (nextScriptCommand(text.data(), text.size(), pos, command)) out.push_back(command);
    return out;
}

TEST(ScriptReaderTest, Commands) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> commands;
    } cases[] = {
        {"two", "setVarInt a 1;setVarInt b 2;", {"setVarInt a 1", "setVarInt b 2"}},
        {"last without ';' ignored", "setVarInt a 1;setVarInt b 2", {"setVarInt a 1"}},
        {"lines join", "setVarInt a\r\n1;", {"setVarInt a1"}},
        {"comment joins the next line", "# set up\nsetVarInt a 1;", {"# set upsetVarInt a 1"}},
        {"blank after ';' stays", "a; #b;", {"a", " #b"}},
        {"empty command", ";;", {"", ""}},
        {"no ';'", "setVarInt a 1", {}},
        {"cut at 511", std::string(600, 'x') + ";y;", {std::string(511, 'x'), "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(cut(c.text), c.commands) << c.name;
}

class ScriptTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startEngine(false);
        e().createVar("a", "0", false);
        e().createVar("b", "0", false);
    }
};

TEST_F(ScriptTest, RunsEachCommandAndReportsFailures) {
    writeFile("Pelmo/scripts/two.asc", "setVarInt a 1;\r\nsetVarInt b 2;");
    writeFile("Pelmo/scripts/joined.asc", "setVarInt a\n1;setVarInt b 7;");
    EXPECT_TRUE(e().executeScript("two"));
    EXPECT_EQ(e().getVarInt("a"), 1);
    EXPECT_EQ(e().getVarInt("b"), 2);
    printed();
    EXPECT_TRUE(run("exec joined"));
    EXPECT_EQ(e().getVarInt("b"), 7);
    EXPECT_EQ(printed(), (std::vector<std::string>{"Error executing \"setVarInt a1\".", "Error in script file joined"}));
}

TEST_F(ScriptTest, CommentSwallowsTheNextLine) {
    writeFile("Pelmo/scripts/c.asc", "# set up\nsetVarInt a 1;");
    EXPECT_TRUE(e().executeScript("c"));
    EXPECT_EQ(e().getVarInt("a"), 0);
}

TEST_F(ScriptTest, MissingScript) {
    printed();
    EXPECT_FALSE(e().executeScript("absent"));
    EXPECT_TRUE(run("executeScript absent"));
    EXPECT_EQ(printed(), (std::vector<std::string>{"Unable to locate script file absent",
                                                   "Unable to locate script file absent"}));
}

// A script is judged by its size before it is read: one far larger than any script (a sparse file
// of 2 GB here, which costs nothing to make) is refused at once with a line, and nothing in it runs.
TEST_F(ScriptTest, AScriptTooLargeIsRefusedBeforeItIsRead) {
    writeFile("Pelmo/scripts/huge.asc", "setVarInt a 5;");
    ASSERT_EQ(::truncate("Pelmo/scripts/huge.asc", off_t(1) << 31), 0);
    writeFile("Pelmo/scripts/small.asc", "setVarInt b 6;");
    printed();
    EXPECT_FALSE(e().executeScript("huge"));
    EXPECT_EQ(e().getVarInt("a"), 0);
    const std::vector<std::string> out = printed();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find("Script file huge is larger than the"), std::string::npos) << out[0];
    EXPECT_TRUE(e().executeScript("small"));
    EXPECT_EQ(e().getVarInt("b"), 6);
}

TEST_F(ScriptTest, ScriptInAPack) {
    makePack("Pelmo0.apk", {{"Pelmo/scripts/packed.asc", "setVarInt a 9;"}});
    e().state().files_.packs.mount("Pelmo");
    EXPECT_TRUE(e().executeScript("packed"));
    EXPECT_EQ(e().getVarInt("a"), 9);
}

TEST_F(ScriptTest, ScriptThatRunsItselfStops) {
    // Twice per run: without a stop on the whole chain this would run 2^depth times.
    writeFile("Pelmo/scripts/loop.asc", "setVarInt a 1;exec loop;exec loop;setVarInt b 1;");
    printed();
    EXPECT_TRUE(e().executeScript("loop"));
    EXPECT_EQ(e().getVarInt("a"), 1);
    const std::vector<std::string> out = printed();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "Scripts nested too deeply: loop");
    EXPECT_LT(out.size(), 64u);
    // The limit unwinds completely: the next script runs normally.
    writeFile("Pelmo/scripts/after.asc", "setVarInt b 3;");
    EXPECT_TRUE(e().executeScript("after"));
    EXPECT_EQ(e().getVarInt("b"), 3);
}

TEST_F(ScriptTest, FromTheScheduleAndNested) {
    writeFile("Pelmo/scripts/s.asc", "scheduleCommand 1 setVarInt a 4;");
    EXPECT_TRUE(e().executeScript("s"));
    e().deliverDueRecords(e().time() + 1.0);
    EXPECT_EQ(e().getVarInt("a"), 4);
}

// Counts the "tick" alias; at the hundredth run it takes the script away, so that a walk that never
// ends on its own still ends, and the test fails rather than hangs.
struct TickCounter : CommandListener {
    void onCustomCommand(int id, const FixedString& args) override {
        CommandListener::onCustomCommand(id, args);
        if (customs.size() == 100) std::remove("Pelmo/scripts/again.asc");
    }
};

TEST_F(ScriptTest, ACommandThatQueuesItselfRunsOncePerUpdate) {
    TickCounter ticks;
    e().setListener(&ticks);
    writeFile("Pelmo/scripts/again.asc", "tick;scheduleCommand 0 exec again;");
    e().addAlias("tick", 1);
    EXPECT_TRUE(run("exec again"));
    for (int update = 1; update <= 3; ++update) {
        e().deliverDueRecords(e().time());
        EXPECT_EQ(ticks.customs.size(), static_cast<size_t>(update + 1)) << "update " << update;
        EXPECT_EQ(e().state().schedule_.count(), 1) << "update " << update;
    }
    e().setListener(&listener_);
}

// A script that queues itself twice each time it runs would double its records at every update:
// the schedule holds a bounded number, says so once, and each update's walk stays bounded too.
TEST_F(ScriptTest, AScriptThatQueuesItselfTwiceIsHeldToTheScheduleBoundWithOneLine) {
    CommandListener ticks;
    e().setListener(&ticks);
    writeFile("Pelmo/scripts/twice.asc", "tick;scheduleCommand 0 exec twice;scheduleCommand 0 exec twice;");
    e().addAlias("tick", 1);
    printed();
    EXPECT_TRUE(run("exec twice"));
    // Unbounded, 2^40 records would wait after the fortieth update; each update runs its share
    // and the schedule fills by that share an update.
    for (int update = 1; update <= 40; ++update) {
        const size_t before = ticks.customs.size();
        e().deliverDueRecords(e().time());
        EXPECT_LE(e().state().schedule_.count(), Schedule::kMaxCommands) << "update " << update;
        EXPECT_LE(ticks.customs.size() - before, static_cast<size_t>(Schedule::kMaxCommandsPerUpdate))
            << "update " << update;
    }
    EXPECT_EQ(e().state().schedule_.count(), Schedule::kMaxCommands);
    const auto linesWith = [this](const char* what) {
        int found = 0;
        for (const std::string& line : printed()) found += line.find(what) != std::string::npos;
        return found;
    };
    EXPECT_EQ(linesWith("Schedule full"), 1);
    // Once there is room again, a later overflow is told again, and the refusals of the first
    // run that were not yet said are said as it ends.
    e().clearScheduled();
    for (int i = 0; i <= Schedule::kMaxCommands; ++i) e().scheduleCommand("tick", 5.0f);
    const std::vector<std::string> lines = printed();
    int full = 0, still = 0;
    for (const std::string& line : lines) {
        full += line.find("Schedule full") != std::string::npos;
        still += line.find("Schedule still full") != std::string::npos;
    }
    EXPECT_EQ(full, 1);
    EXPECT_EQ(still, 1);
    e().clearScheduled();
    e().setListener(&listener_);
}

// A script that fills the schedule: every refusal is said, the first at once with its command, the
// rest counted in one line a second of engine time, never a line a frame.
TEST_F(ScriptTest, EveryCommandRefusedByAFullScheduleIsCounted) {
    std::string lines;
    for (int i = 0; i < Schedule::kMaxCommands + 76; ++i) lines += "scheduleCommand 100000 echo x;\n";
    writeFile("Pelmo/scripts/fill.asc", lines);
    printed();
    EXPECT_TRUE(run("exec fill"));
    EXPECT_EQ(e().state().schedule_.commandCount(), Schedule::kMaxCommands);
    std::vector<std::string> said = printed();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Schedule full (1024 commands waiting): the command echo x dropped"), std::string::npos)
        << said[0];
    // Frames within the second say nothing more.
    for (int frame = 0; frame < 10; ++frame) {
        e().state().engineTime_ += 0.05;
        e().deliverDueRecords(e().time());
    }
    EXPECT_TRUE(printed().empty());
    e().state().engineTime_ += 1.0;
    e().deliverDueRecords(e().time());
    said = printed();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Schedule still full: 75 more commands dropped, the last echo x."), std::string::npos)
        << said[0];
    e().state().engineTime_ += 5.0;
    e().deliverDueRecords(e().time());
    EXPECT_TRUE(printed().empty()) << "nothing new was refused";
    e().clearScheduled();
}

// A script author typing "exec" in the console, or reading the terminal the game was started from,
// is told of the first refusal of each burst once, in the console and on standard error.
class ConsoleScheduleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startEngine(true);
    }
    void type(const std::string& line) {
        for (char c : line) e().consoleOnChar(static_cast<unsigned char>(c));
        e().consoleOnChar(13);
    }
    int consoleLinesWith(const char* what) {
        Console& console = *e().console();
        int found = 0;
        for (int i = 0; i < console.lineCount(); ++i) found += text(console.line(i)).find(what) != std::string::npos;
        return found;
    }
    static int count(const std::string& text, const std::string& what) {
        int found = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
        return found;
    }
};

TEST_F(ConsoleScheduleTest, EachBurstOfRefusalsIsSaidOnceInTheConsoleAndOnStderr) {
    std::string lines;
    for (int i = 0; i < 1100; ++i) lines += "scheduleCommand 100000 echo x;\n";
    writeFile("Pelmo/scripts/fill.asc", lines);
    e().showConsole();
    for (int burst = 1; burst <= 2; ++burst) {
        testing::internal::CaptureStderr();
        type("exec fill");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(e().state().schedule_.commandCount(), Schedule::kMaxCommands) << "burst " << burst;
        EXPECT_EQ(count(err, "Schedule full (1024 commands waiting): the command echo x dropped"), 1)
            << "burst " << burst << ": " << err;
        EXPECT_EQ(consoleLinesWith("Schedule full (1024 commands waiting)"), 1) << "burst " << burst;
        // The schedule has room again: the refusals left unsaid are counted once, and the next
        // script's burst is named afresh.
        e().clearScheduled();
        testing::internal::CaptureStderr();
        e().deliverDueRecords(e().time());
        EXPECT_EQ(count(testing::internal::GetCapturedStderr(), "Schedule still full: 75 more commands dropped"), 1)
            << "burst " << burst;
        // Scrolled away, so the next burst's line is counted on its own.
        for (int i = 0; i < e().console()->lineCount(); ++i) e().consolePrint(FixedString("-"));
    }
}

// Whatever a script has queued, a stop signal ends the walk that delivers it.
struct SignalAtThirdTick : CommandListener {
    void onCustomCommand(int id, const FixedString& args) override {
        CommandListener::onCustomCommand(id, args);
        if (customs.size() == 3) std::raise(SIGTERM);
    }
};

TEST_F(ScriptTest, AStopSignalEndsTheWalkOfDueRecords) {
    SignalAtThirdTick ticks;
    e().setListener(&ticks);
    e().addAlias("tick", 1);
    for (int i = 0; i < 10; ++i) e().scheduleCommand("tick", 0.0f);
    platform::catchStopSignals();
    e().deliverDueRecords(e().time() + 1.0);
    const size_t delivered = ticks.customs.size();
    const int32_t left = e().state().schedule_.count();
    // The count of signals starts again from nothing for the tests after this one.
    platform::releaseStopSignals();
    platform::catchStopSignals();
    platform::releaseStopSignals();
    EXPECT_EQ(delivered, 3u);
    EXPECT_EQ(left, 7);
    e().clearScheduled();
    e().setListener(&listener_);
}

class ConsoleSaveTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startEngine(true);
        e().createVar("a", "0", false);
    }
    void type(const std::string& line) {
        for (char c : line) e().consoleOnChar(static_cast<unsigned char>(c));
        e().consoleOnChar(13);
    }
};

// A link planted at the temporary name is replaced, never written through: the file it names keeps
// its bytes and the script is saved all the same.
TEST_F(ConsoleSaveTest, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
    type("setVarInt a 1");
    std::filesystem::create_directories("Pelmo/scripts");
    writeFile("outside.txt", "keep");
    ASSERT_EQ(::symlink("../../outside.txt", "Pelmo/scripts/demo.asc.tmp"), 0);
    EXPECT_TRUE(run("consoleSave demo"));
    EXPECT_EQ(readFile("outside.txt"), "keep");
    EXPECT_EQ(readFile("Pelmo/scripts/demo.asc"), "setVarInt a 1;\n");
    EXPECT_FALSE(std::filesystem::is_symlink("Pelmo/scripts/demo.asc"));
}

// A link where the scripts folder belongs is never entered: nothing is saved into the folder it
// leads to, and lines say why.
TEST_F(ConsoleSaveTest, ALinkAtTheScriptsFolderIsNeverEntered) {
    type("setVarInt a 1");
    std::filesystem::create_directories("Pelmo");
    std::filesystem::create_directories("elsewhere");
    ASSERT_EQ(::symlink("../elsewhere", "Pelmo/scripts"), 0);
    printed();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run("consoleSave demo"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_empty("elsewhere"));
    EXPECT_NE(said.find("a symbolic link stands at"), std::string::npos) << said;
    const std::vector<std::string> out = printed();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("consoleSave: no scripts folder", 0), 0u) << out.back();
    std::filesystem::remove("Pelmo/scripts");
}

TEST_F(ConsoleSaveTest, SaveThenExecReplays) {
    type("setVarInt a 1");
    type("createShape box");
    type("setVarFloat soundVolume 0.25");
    EXPECT_TRUE(run("consoleSave demo"));
    EXPECT_EQ(readFile("Pelmo/scripts/demo.asc"),
              "setVarInt a 1;\ncreateShape box;\nsetVarFloat soundVolume 0.25;\n");
    EXPECT_TRUE(run("releaseShape box"));
    e().setVarInt("a", 0);
    EXPECT_TRUE(run("exec demo"));
    EXPECT_EQ(e().getVarInt("a"), 1);
    EXPECT_NE(e().findNode("box"), nullptr);
    EXPECT_TRUE(run("consoleSave"));
    EXPECT_TRUE(std::filesystem::exists("Pelmo/scripts/console_save.asc"));
    EXPECT_FALSE(std::filesystem::exists("Pelmo/scripts/demo.asc.tmp"));
}

// Where the history lands, in folders laid out as a test folder and as the real run folder (where
// the executable holds the short name), and what a save that cannot be made says.
class ConsoleSaveFolderTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startEngine(true, false);
        e().createVar("a", "0", false);
        for (char c : std::string("setVarInt a 1\r")) e().consoleOnChar(static_cast<unsigned char>(c));
    }
};

TEST_F(ConsoleSaveFolderTest, TheScriptLandsWhereExecFindsIt) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<const char*> files;    // laid out before the save ("x/" is a folder)
        const char* saved;                 // where the script lands; null when the save fails
    } cases[] = {
        {"data folder without scripts", {"Pelmo/"}, "Pelmo/scripts/demo.asc"},
        {"no data folder at all", {}, "pelmo/scripts/demo.asc"},
        {"run folder: the executable beside", {"Pelmo"}, "pelmo/scripts/demo.asc"},
        {"run folder with loose data", {"Pelmo", "pelmo/"}, "pelmo/scripts/demo.asc"},
        {"run folder with its scripts", {"Pelmo", "pelmo/scripts/"}, "pelmo/scripts/demo.asc"},
        {"a file where the data folder goes", {"Pelmo", "pelmo"}, nullptr},
        {"a file where the scripts folder goes", {"Pelmo/", "Pelmo/scripts"}, nullptr},
    };
    for (const Case& c : cases) {
        fs::remove_all("Pelmo");
        fs::remove_all("pelmo");
        for (const std::string f : c.files) {
            if (f.back() == '/')
                fs::create_directories(f);
            else
                writeFile(f, "x");
        }
        printed();
        e().setVarInt("a", 0);
        EXPECT_TRUE(run("consoleSave demo")) << c.name;
        const std::vector<std::string> out = printed();
        if (!c.saved) {
            ASSERT_EQ(out.size(), 1u) << c.name;
            EXPECT_EQ(out[0].rfind("consoleSave: ", 0), 0u) << c.name << ": " << out[0];
            EXPECT_FALSE(fs::exists("pelmo/scripts/demo.asc") || fs::exists("Pelmo/scripts/demo.asc")) << c.name;
            continue;
        }
        EXPECT_TRUE(out.empty()) << c.name << ": " << (out.empty() ? "" : out[0]);
        EXPECT_EQ(readFile(c.saved), "setVarInt a 1;\n") << c.name;
        EXPECT_TRUE(run("exec demo")) << c.name;
        EXPECT_EQ(e().getVarInt("a"), 1) << c.name;
    }
    fs::remove_all("Pelmo");
    fs::remove_all("pelmo");
}

}  // namespace
