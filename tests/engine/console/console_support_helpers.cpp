// The headless engine fixture of the command, script and console tests.
#include "console_support.h"
#include "engine/facade/EngineState.h"

#include <filesystem>

#include "engine/base/Reports.h"
#include "platform/Backends.h"

namespace {

// Debug lines captured since the last printed() call. Startup's lines are moved out of it before
// any test line runs.
std::vector<std::string> g_lines;

// The debug sink. It strips one trailing line feed so that tests compare bare text.
void capture(const char* line) {
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    g_lines.push_back(s);
}

}  // namespace

void CommandListener::onCustomCommand(int id, const FixedString& args) {
    FixedString copy = args;
    customs.push_back({id, copy.toNarrow()});
}

void ConsoleServices::readSettingsFiles(Engine& e) {
    note("readSettingsFiles");
    // Turns the console on while settings are read at startup.
    if (console_) e.setVarBool("enableConsole", true);
}

void ConsoleServices::createConsole(Engine& e) {
    note("createConsole");
    EngineServices::createConsole(e);
}

void EngineFixture::SetUp() { ScratchFolderTest::SetUp(); }

bool EngineFixture::copyGamePack() {
    // The pack is looked for in the build folder. The result is false when the file is missing or
    // the copy fails.
    const std::filesystem::path pack = std::filesystem::path(PELMO_BINARY_DIR) / "dist" / "Pelmo0.apk";
    std::error_code ec;
    return std::filesystem::copy_file(pack, "Pelmo0.apk", ec) && !ec;
}

void EngineFixture::startEngine(bool console, bool ownFont) {
    if (ownFont) writeFile("Pelmo/fonts/default_font.fnt", "0 128 16 0\n");
    // The sink is set and g_lines cleared before startup, so everything startup prints is
    // collected alone and then swapped into startupLines_, which leaves g_lines empty for
    // printed().
    reports::setDebugSink(capture);
    g_lines.clear();
    platform::startBackend("headless");
    platform::setClockSource(&clock_);
    engine_ = std::make_unique<Engine>();
    setEngine(engine_.get());
    engine_->setServices(std::make_unique<ConsoleServices>(&log_, console));
    // Mounted before startup so that startup's resource lookups find the scratch data folder.
    engine_->state().files_.packs.mount("Pelmo");
    engine_->startup();
    engine_->setListener(&listener_);
    startupLines_.swap(g_lines);
    g_lines.clear();
}

void EngineFixture::TearDown() {
    reports::setDebugSink(nullptr);
    // Only torn down if startEngine ran, since a skipped test never starts the engine.
    if (engine_) {
        engine_->shutdown();
        engine_.reset();
        setEngine(nullptr);
        platform::setClockSource(nullptr);
        platform::stopBackend();
    }
    ScratchFolderTest::TearDown();
}

bool EngineFixture::run(const std::string& line) { return e().executeCommand(FixedString(line.c_str())); }

// The swap empties g_lines, so each call returns only the lines printed since the last one.
std::vector<std::string> EngineFixture::printed() {
    std::vector<std::string> out;
    out.swap(g_lines);
    return out;
}

std::string EngineFixture::text(Text* node) {
    FixedString t = e().textGetText(node);
    return t.toNarrow();
}
