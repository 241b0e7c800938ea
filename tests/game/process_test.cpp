// The real Pelmo as a process: the run folder it works in, stop signals with both backends, no
// display, a damaged or unusable storefront library, and the processor time of an idle scene.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/ProcessFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmotest;

const std::vector<std::string> kHeadless = {"PELMO_BACKEND=headless", "SDL_AUDIODRIVER=dummy"};
const std::vector<std::string> kSdlDummy = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

// Long enough for a sanitizer build on a busy machine; a healthy run ends well within it.
constexpr double kExitSeconds = 60.0;
constexpr double kStartSeconds = 60.0;

std::string absolute(const std::string& p) { return fs::absolute(p).lexically_normal().string(); }

// A loop that never waits takes a whole core; a sanitizer build drawing its idle frames on a busy
// machine was seen at 0.31. The bound sits between the two.
constexpr double kIdleShare = 0.60;

// The share of one core the child used over the next `seconds` of wall time.
double shareOver(const Child& c, double seconds) {
    const double before = cpuSeconds(c);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = cpuSeconds(c);
    return (after - before) / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool endedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

class PelmoProcess : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = absolute("run");
        if (!copyRunFolder(run_)) GTEST_SKIP() << "no built run folder at " << builtRunFolder();
    }

    // Starts Pelmo, waits until it catches stop signals, lets it run `seconds`, sends `signal`
    // and answers its wait status (killed with SIGKILL after a time-out).
    int runAndStop(const std::string& program, const std::string& cwd, const std::vector<std::string>& env,
                   double seconds, int signal, const std::string& name) {
        Child c = start(program, cwd, env, absolute(name));
        EXPECT_GT(c.pid, 0) << name;
        EXPECT_TRUE(waitUntilCatching(c, signal, kStartSeconds)) << name << ": never caught the signal";
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        kill(c.pid, signal);
        int status = 0;
        EXPECT_TRUE(waitForExit(c, kExitSeconds, &status)) << name << ": did not end";
        return status;
    }

    std::string run_;
};

TEST_F(PelmoProcess, WorksInItsOwnFolderWhereverItWasStarted) {
    fs::create_directories("elsewhere");
    fs::create_directories("links");
    { std::FILE* f = std::fopen("elsewhere/log.txt", "w"); std::fputs("not the game's\n", f); std::fclose(f); }
    fs::create_symlink(run_ + "/Pelmo", "links/Pelmo");
    const struct {
        const char* name;
        std::string program;
    } cases[] = {
        {"by its path", run_ + "/Pelmo"},
        {"through a symlink", absolute("links/Pelmo")},
    };
    for (const auto& c : cases) {
        fs::remove(run_ + "/user.cfg");
        Child child = start(c.program, absolute("elsewhere"), kHeadless, absolute(std::string("folder_") + c.name));
        ASSERT_GT(child.pid, 0) << c.name;
        ASSERT_TRUE(waitUntilCatching(child, SIGTERM, kStartSeconds)) << c.name;
        // The kernel's view of its working folder.
        const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(child.pid) + "/cwd");
        EXPECT_EQ(cwd.string(), fs::canonical(run_).string()) << c.name;
        kill(child.pid, SIGTERM);
        int status = 0;
        ASSERT_TRUE(waitForExit(child, kExitSeconds, &status)) << c.name;
        EXPECT_TRUE(endedWell(status)) << c.name << ": " << describe(status);
        EXPECT_TRUE(fs::exists(run_ + "/user.cfg")) << c.name;
        EXPECT_FALSE(fs::exists("elsewhere/user.cfg")) << c.name;
        EXPECT_EQ(readText("elsewhere/log.txt"), "not the game's\n") << c.name;
    }
}

TEST_F(PelmoProcess, StopSignalsEndTheRunInOrderWithBothBackends) {
    const struct {
        const char* name;
        const std::vector<std::string>* env;
    } backends[] = {{"headless", &kHeadless}, {"sdl dummy", &kSdlDummy}};
    const struct {
        const char* name;
        int signal;
    } signals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    // At once: while the program is still starting (settings, library, window, loading panel);
    // later: in the running loop.
    const double delays[] = {0.0, 1.5};
    for (const auto& b : backends)
        for (const auto& s : signals)
            for (double delay : delays) {
                const std::string name = std::string(b.name) + " " + s.name + " after " + std::to_string(delay) + " s";
                fs::remove(run_ + "/user.cfg");
                const int status = runAndStop(run_ + "/Pelmo", run_, *b.env, delay, s.signal, "signal");
                EXPECT_TRUE(endedWell(status)) << name << ": " << describe(status) << "\n"
                                               << readText(absolute("signal.err"));
                // Shutdown ran to its end: the settings were saved.
                EXPECT_TRUE(fs::exists(run_ + "/user.cfg")) << name;
            }
}

TEST_F(PelmoProcess, UnworkableSettingsAreHeldAndTheGameStillEnds) {
    const struct {
        const char* name;
        const char* settings;
        const char* said;
    } cases[] = {
        {"window too wide", "displayWidth=100000\n", "displayWidth=100000"},
        {"width at the int limit", "displayWidth=2147483647\n", "displayWidth=2147483647"},
        {"framerate at the int limit", "framerate=2147483647\n", "framerate=2147483647"},
    };
    for (const auto& c : cases) {
        for (const auto* env : {&kHeadless, &kSdlDummy}) {
            std::FILE* f = std::fopen((run_ + "/user.cfg").c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.settings, f);
            std::fclose(f);
            const int status = runAndStop(run_ + "/Pelmo", run_, *env, 1.0, SIGTERM, "settings");
            const std::string err = readText(absolute("settings.err"));
            EXPECT_TRUE(endedWell(status)) << c.name << ": " << describe(status) << "\n" << err;
            EXPECT_EQ(countOf(err, c.said), 1) << c.name << "\n" << err;
        }
    }
}

TEST_F(PelmoProcess, WithoutADisplayItSaysSoAndFails) {
    Child c = start(run_ + "/Pelmo", run_, {"SDL_AUDIODRIVER=dummy"}, absolute("nodisplay"));
    ASSERT_GT(c.pid, 0);
    int status = 0;
    ASSERT_TRUE(waitForExit(c, kExitSeconds, &status)) << "ran on without a display";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << describe(status);
    const std::string err = readText(c.errPath);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(run_ + "/user.cfg"));
}

TEST_F(PelmoProcess, ADamagedOrUnusableLibraryIsReportedOnceAndTheGameRuns) {
    const std::string library = run_ + "/Ombrisk/Ombrisk.dll";
    const std::string good = absolute("good.dll");
    fs::copy_file(library, good);
    const std::string noExport =
        std::string(PELMO_BINARY_DIR) + "/tests/lib/fakes/fake_ombrisk_no_omdll_GetDLLVersionAsString.so";
    const struct {
        const char* name;
        void (*spoil)(const std::string& library, const std::string& good, const std::string& noExport);
        const char* detail;
    } cases[] = {
        {"cut to 100000 bytes",
         [](const std::string& lib, const std::string& good, const std::string&) {
             fs::copy_file(good, lib, fs::copy_options::overwrite_existing);
             fs::resize_file(lib, 100000);
         },
         "cut short"},
        {"cut to 64 bytes",
         [](const std::string& lib, const std::string& good, const std::string&) {
             fs::copy_file(good, lib, fs::copy_options::overwrite_existing);
             fs::resize_file(lib, 64);
         },
         "past the end"},
        {"missing", [](const std::string& lib, const std::string&, const std::string&) { fs::remove(lib); },
         "cannot be opened"},
        {"an export missing",
         [](const std::string& lib, const std::string&, const std::string& noExport) {
             fs::copy_file(noExport, lib, fs::copy_options::overwrite_existing);
         },
         "omdll_GetDLLVersionAsString"},
    };
    for (const auto& c : cases) {
        if (std::string(c.name) == "an export missing" && !fs::exists(noExport)) continue;
        c.spoil(library, good, noExport);
        fs::remove(run_ + "/user.cfg");
        const int status = runAndStop(run_ + "/Pelmo", run_, kHeadless, 1.0, SIGTERM, "library");
        EXPECT_TRUE(endedWell(status)) << c.name << ": " << describe(status);
        const std::string err = readText(absolute("library.err"));
        EXPECT_EQ(countOf(err, "running without the storefront library"), 1) << c.name << "\n" << err;
        EXPECT_NE(err.find(c.detail), std::string::npos) << c.name << "\n" << err;
        EXPECT_TRUE(fs::exists(run_ + "/user.cfg")) << c.name;
    }
}

TEST_F(PelmoProcess, AnIdleSceneLeavesTheProcessorAlone) {
    const struct {
        const char* name;
        const std::vector<std::string>* env;
    } backends[] = {{"headless", &kHeadless}, {"sdl dummy", &kSdlDummy}};
    for (const auto& b : backends) {
        Child c = start(run_ + "/Pelmo", run_, *b.env, absolute("idle"));
        ASSERT_GT(c.pid, 0) << b.name;
        ASSERT_TRUE(waitUntilCatching(c, SIGTERM, kStartSeconds)) << b.name;
        // Start-up (reading the pack, binding the library, loading the first scene) takes the
        // processor whole, and for how long depends on the machine's load: it is over once a
        // second passes below the bound. A loop that never waits never gets there.
        const auto settleBy = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
        double share = shareOver(c, 1.0);
        while (share >= kIdleShare && std::chrono::steady_clock::now() < settleBy) share = shareOver(c, 1.0);
        EXPECT_LT(share, kIdleShare) << b.name << ": start-up never settled";
        share = shareOver(c, 3.0);
        std::printf("%s: idle scene used %.1f%% of one core\n", b.name, share * 100.0);
        EXPECT_LT(share, kIdleShare) << b.name;
        kill(c.pid, SIGTERM);
        int status = 0;
        EXPECT_TRUE(waitForExit(c, kExitSeconds, &status)) << b.name;
        EXPECT_TRUE(endedWell(status)) << b.name << ": " << describe(status);
    }
}

}  // namespace
