// A started headless engine in a scratch working folder with its own "Pelmo" data folder, the
// debug lines it prints, and a listener that records custom commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/engine_spine_helpers.h"
#include "engine/files_test_support.h"
#include "platform/Clock.h"

struct CustomCommand {
    int id;
    std::string args;
};

class CommandListener : public ScreenListener {
public:
    void onCustomCommand(int id, const FixedString& args) override;
    void onQuit() override { ++quits; }
    std::vector<CustomCommand> customs;
    int quits = 0;
};

// Services that turn the console on and build it, around the recording ones.
struct ConsoleServices : RecordingServices {
    ConsoleServices(std::vector<std::string>* log, bool console) : RecordingServices(log), console_(console) {}
    void readSettingsFiles(Engine& e) override;
    void createConsole(Engine& e) override;
    // The real root and node teardown: commands make nodes, and shutdown frees them.
    void destroyNodes(Engine& e) override { EngineServices::destroyNodes(e); }
    Shape* createRootShape(Engine& e) override { return EngineServices::createRootShape(e); }
    bool console_;
};

class EngineFixture : public ScratchFolderTest {
protected:
    // With `console` the engine starts with "enableConsole" on. With `ownFont` the data folder gets
    // a 16-pixel default font; without it the engine finds only what the test laid out.
    void startEngine(bool console, bool ownFont = true);
    // Copies the game's built pack into the working folder; false when it is not built.
    static bool copyGamePack();
    // The debug lines start-up printed.
    const std::vector<std::string>& startupLines() const { return startupLines_; }
    void SetUp() override;
    void TearDown() override;

    // Runs one line through the facade and answers what it answered.
    bool run(const std::string& line);
    // Lines printed since the last call, each without its line feed.
    std::vector<std::string> printed();
    std::string text(Text* node);

    Engine& e() { return *engine_; }
    CommandListener listener_;

private:
    platform::ManualClock clock_;
    std::vector<std::string> log_;
    std::vector<std::string> startupLines_;
    std::unique_ptr<Engine> engine_;
};
