// The real Pelmo as a process: the run folder it works in, stop signals with both backends, no
// display, a damaged or unusable storefront library, and the processor time of an idle scene.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/ProcessFixture.h"
#include "tests/platform/x11/OwnXServer.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmotest;

const std::vector<std::string> kHeadless = {"PELMO_BACKEND=headless", "SDL_AUDIODRIVER=dummy"};
const std::vector<std::string> kSdlDummy = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

// Guards against a program that never starts or never ends, by the wall clock; a healthy run ends
// well within them, so they cost nothing. A machine loaded many times over was seen to stretch an
// exit of a few seconds tenfold, and with 40 busy processes on the test's two cores a sanitizer
// build took half a minute to catch its first signal.
constexpr double kExitSeconds = 300.0;
constexpr double kStartSeconds = 300.0;
// A step's guard where the game draws on a real display (a renderer made through the display's
// software OpenGL): the wait the display scripts give a step (PELMO_STEP_SECONDS' default).
constexpr double kFirstFrameSeconds = 600.0;

std::string absolute(const std::string& p) { return fs::absolute(p).lexically_normal().string(); }

// A loop that never waits gives the processor up of its own accord only by chance (a contended
// lock now and then); a loop paced to the display waits once a frame, some 60 times a second. Load
// delays a thread but never makes it wait, so a count of waits tells the two apart on any machine,
// where the share of a core it used does not (a sanitizer build drawing idle frames on a busy
// machine was seen above half a core). The bound is a few waits a second.
// The most of one core an idle scene may take (a paced one takes a few per cent; a loop that never
// waits, all it can get).
constexpr double kIdleShare = 0.5;

struct Usage {
    long waits = 0;
    double share = 0.0;  // of one core, for the log
};

// The main thread's waits and the share of one core the child used over the next `seconds`.
Usage usageOver(const Child& c, double seconds) {
    const long waitsBefore = mainThreadWaits(c);
    const double before = cpuSeconds(c);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Usage u;
    u.waits = mainThreadWaits(c) - waitsBefore;
    u.share = (cpuSeconds(c) - before) / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return u;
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

// Whether one of the process's threads plays sound (ours are named audio-..., SDL's SDLAudio...).
bool soundStarted(pid_t pid) {
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string name = readText(t.path().string() + "/comm");
        if (name.rfind("audio-", 0) == 0 || name.rfind("SDLAudio", 0) == 0) return true;
    }
    return false;
}

// X failures under a running game: the X server gone (the session ended, the server killed) ends
// it with a line and a failure; its window destroyed by another program ends it in order, its
// settings written, whenever that happens. Xlib's own answer to both, exit() from whichever thread
// met the failure with other threads still running, aborted the game.
TEST_F(PelmoProcess, XFailuresEndTheGameWithoutAnAbort) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    const struct {
        const char* name;
        bool serverGone;
        bool windowManager;
        bool beforeShown;
    } cases[] = {{"the X server gone", true, false, false},
                 {"the window destroyed by another program", false, false, false},
                 // Full screen under a window manager, SDL's destruction hid the window first and
                 // waited for ever for the server to say a window it no longer had was unmapped.
                 {"the full-screen window destroyed under a window manager", false, true, false},
                 // Made but not yet shown (the start's sound and music come between): SDL's showing
                 // waited for ever for the server to say the window was mapped.
                 {"the window destroyed before it was shown", false, true, true}};
    // A server started while other checks start theirs was once not answering when the game came
    // up, and a game may show its window before it is caught unshown: that case is taken again on
    // a new server.
    for (int attempt = 0, at = 0; at < 4; ++attempt) {
        const auto& k = cases[at];
        SCOPED_TRACE(k.name);
        ASSERT_LT(attempt, 14) << "no server answered the game, or every window was shown when caught";
        const bool serverGone = k.serverGone;
        pelmo_test::OwnServer server;
        if (!server.start(nullptr, 480)) GTEST_SKIP() << "no virtual X server started (Xvfb missing?)";
        const std::string managerPid = absolute("openbox.pid");
        if (k.windowManager) {
            if (std::system("command -v openbox >/dev/null 2>&1") != 0) {
                ++at;
                continue;
            }
            const std::string manager = "DISPLAY=" + server.display() + " XDG_CONFIG_HOME=" + absolute("wm") +
                                        " openbox --sm-disable >/dev/null 2>&1 & echo $! > " + managerPid;
            ASSERT_EQ(std::system(manager.c_str()), 0);
        }
        const auto endManager = [&] {
            if (k.windowManager) std::system(("kill $(cat " + managerPid + ") 2>/dev/null").c_str());
        };
        fs::remove(run_ + "/user.cfg");
        MarkPipe marks;
        ASSERT_TRUE(marks.ok());
        Child c = start(run_ + "/Pelmo", run_,
                        {"SDL_AUDIODRIVER=dummy", "DISPLAY=" + server.display(),
                         "PELMO_STARTUP_MARKS_FD=" + std::to_string(marks.writeFd)},
                        absolute("lost"));
        marks.closeWriteEnd();
        ASSERT_GT(c.pid, 0);
        // Up, with its window on the server (shown or not: the search finds both). Before it is
        // shown: once its sound has started, which the start makes after the window's renderer, so
        // the game is held between the two (a window destroyed while Mesa's software OpenGL made
        // the renderer for it was seen to leave that call spinning without end).
        const std::string look = "DISPLAY=" + server.display() + " xdotool search --name Glorpers >/dev/null 2>&1";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kExitSeconds));
        bool endedEarly = false;
        while (std::system(look.c_str()) != 0 || (k.beforeShown && !soundStarted(c.pid))) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "no window\n" << readText(c.errPath);
            int early = 0;
            if (::waitpid(c.pid, &early, WNOHANG) == c.pid) {
                endedEarly = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(k.beforeShown ? 5 : 100));
        }
        if (endedEarly) {
            endManager();
            const std::string err = readText(c.errPath);
            ASSERT_NE(err.find("there is no display"), std::string::npos) << "ended before its window showed\n" << err;
            continue;
        }
        if (k.beforeShown) {
            // Held while the window is looked at and destroyed, so the game meets it at its next step.
            ::kill(c.pid, SIGSTOP);
            const std::string unshown = "export DISPLAY=" + server.display() +
                                        "; xwininfo -id $(xdotool search --name Glorpers | head -1) 2>/dev/null"
                                        " | grep -q IsUnMapped";
            if (std::system(unshown.c_str()) != 0) {
                ::kill(c.pid, SIGKILL);
                ::kill(c.pid, SIGCONT);
                int status = 0;
                waitForExit(c, kExitSeconds, &status);
                endManager();
                continue;
            }
        } else {
            // Under a running game: its first frame drawn. A sanitizer build beside 40 busy loops
            // was seen to spend over five minutes making its renderer after the window appeared,
            // and a window destroyed in that time is the case before it is shown, not this one.
            bool drawn = false;
            for (char mark; !drawn && (mark = marks.next(kFirstFrameSeconds)) != 0;) drawn = mark == 'F';
            ASSERT_TRUE(drawn) << "no first frame\n" << readText(c.errPath);
        }
        if (serverGone) {
            server.stop();
        } else {
            const std::string destroy = "DISPLAY=" + server.display() +
                                        " xdotool search --name Glorpers windowclose >/dev/null 2>&1";
            ASSERT_EQ(std::system(destroy.c_str()), 0);
        }
        if (k.beforeShown) ::kill(c.pid, SIGCONT);
        int status = 0;
        const bool ended = waitForExit(c, kExitSeconds, &status);
        endManager();
        ASSERT_TRUE(ended) << "ran on without its window\n" << readText(c.errPath);
        const std::string err = readText(c.errPath);
        EXPECT_EQ(err.find("terminate called"), std::string::npos) << err;
        if (serverGone) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe(status);
            EXPECT_NE(err.find("the display went away"), std::string::npos) << err;
        } else {
            EXPECT_TRUE(endedWell(status)) << describe(status);
            EXPECT_NE(err.find("the X server refused request"), std::string::npos) << err;
            EXPECT_TRUE(fs::exists(run_ + "/user.cfg")) << "ended in order, its settings written";
        }
        ++at;
    }
}

// Every start-up phase marks its end, in the entry's order, so that a launcher can time each.
TEST_F(PelmoProcess, EveryStartUpPhaseIsMarkedInOrder) {
    MarkPipe marks;
    ASSERT_TRUE(marks.ok());
    std::vector<std::string> env = kHeadless;
    env.push_back("PELMO_STARTUP_MARKS_FD=" + std::to_string(marks.writeFd));
    Child c = start(run_ + "/Pelmo", run_, env, absolute("marks"));
    marks.closeWriteEnd();
    ASSERT_GT(c.pid, 0);
    std::string seen;
    for (char mark; seen.size() < 32 && (mark = marks.next(kExitSeconds)) != 0;) {
        seen += mark;
        if (mark == 'F') break;
    }
    ASSERT_TRUE(waitUntilCatching(c, SIGTERM, kStartSeconds));
    kill(c.pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(waitForExit(c, kExitSeconds, &status)) << "did not end";
    // Entry, data check, library, engine, shared data, the menu and the title, the first frame.
    // The play screen, the scoreboard and the high scores load after it, while the title shows;
    // the pipe ends with the first frame.
    EXPECT_EQ(seen, "MDLESUWF") << readText(c.errPath);
    EXPECT_TRUE(endedWell(status)) << describe(status);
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

// Every entry of a pack with one byte in the middle of its data turned over; the layout is whole.
std::string withEntriesDamaged(std::string pack) {
    const auto u32At = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(pack[at + i]);
        return v;
    };
    const uint32_t count = u32At(8);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 12 + static_cast<size_t>(i) * 272;
        const uint32_t offset = u32At(entry + 256), length = u32At(entry + 264);
        if (length > 0 && offset + static_cast<uint64_t>(length) <= pack.size()) pack[offset + length / 2] ^= 0x5A;
    }
    return pack;
}

// The pack with `count` bytes of 0xFF written over it at `at`, as a damaged disk block would leave it.
std::string withBytesSpoiled(std::string pack, size_t at, size_t count) {
    pack.replace(at, count, std::string(count, '\xff'));
    return pack;
}

// The shipped layout with its one data pack gone or damaged: one error box that names the pack and
// its fault, and a failed exit instead of a black window (or streaked pictures) that runs on.
TEST_F(PelmoProcess, AMissingOrDamagedDataPackIsNamedAndTheGameFails) {
    const std::string pack = run_ + "/Pelmo0.apk";
    const std::string whole = readText(pack);
    ASSERT_GT(whole.size(), 1000u);
    // The directory damage below lands inside the directory, which starts at 12 and ends here.
    ASSERT_GT(12 + 272 * static_cast<size_t>(static_cast<uint8_t>(whole[8]) | static_cast<uint8_t>(whole[9]) << 8), 4096u + 64);
    const struct {
        const char* name;
        std::string bytes;  // written over the pack; empty: the pack is removed
        const char* fault;
        bool entryDamage;  // found once the game runs, not by the start-up check
    } cases[] = {
        {"missing", "", "is missing", false},
        {"truncated", whole.substr(0, whole.size() / 2), "is damaged", false},
        {"cut to its first bytes", whole.substr(0, 10), "is damaged", false},
        {"a zip archive", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(200, 'z'), "is damaged", false},
        {"bytes overwritten inside its entries", withEntriesDamaged(whole), "is damaged: entry Pelmo/", true},
        {"entry names overwritten in its directory", withBytesSpoiled(whole, 300, 64),
         "is damaged: directory does not match its CRC-32", false},
        {"a later part of its directory overwritten", withBytesSpoiled(whole, 4096, 64),
         "is damaged: directory does not match its CRC-32", false},
    };
    for (const auto& c : cases) {
        fs::remove(pack);
        if (!c.bytes.empty()) {
            std::FILE* f = std::fopen(pack.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            std::fclose(f);
        }
        Child child = start(run_ + "/Pelmo", run_, kHeadless, absolute("pack"));
        ASSERT_GT(child.pid, 0) << c.name;
        int status = 0;
        ASSERT_TRUE(waitForExit(child, kExitSeconds, &status)) << c.name << ": ran on without its data";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << c.name << ": " << describe(status);
        // The box's text comes wrapped into lines that fit a small screen; read as one line.
        std::string err = readText(child.errPath);
        std::replace(err.begin(), err.end(), '\n', ' ');
        EXPECT_EQ(countOf(err, "[Error] The game's data pack \"Pelmo0.apk\" " + std::string(c.fault)), 1)
            << c.name << "\n" << err;
        // A pack refused at start-up stops the game before it starts; a damaged entry found once
        // it runs ends it with its normal quit, which saves the player's settings.
        EXPECT_EQ(fs::exists(run_ + "/user.cfg"), c.entryDamage) << c.name;
        fs::remove(run_ + "/user.cfg");
    }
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
        std::vector<std::string> env = *b.env;
        env.push_back("PELMO_TRACE_MARKS=1");
        Child c = start(run_ + "/Pelmo", run_, env, absolute("idle"));
        ASSERT_GT(c.pid, 0) << b.name;
        ASSERT_TRUE(waitUntilCatching(c, SIGTERM, kStartSeconds)) << b.name;
        // The catalogue's visit is prepared in shares of the frames after the first, work moved
        // there from the player's click: the scene is idle once that is done. Its steps take as
        // long as the machine's load and the build make them.
        const auto preparedBy = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
        while (readText(c.errPath).find(" visit-prepared ") == std::string::npos &&
               std::chrono::steady_clock::now() < preparedBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_NE(readText(c.errPath).find(" visit-prepared "), std::string::npos)
            << b.name << ": the catalogue's preparation never ended";
        // Start-up (reading the pack, binding the library, loading the first scene) keeps the
        // processor busy for as long as the machine's load makes it: the scene is up once a second
        // passes using less than half a core. A loop that never waits never gets there. The count
        // of waits is not the test: on a machine busy enough every pass overruns its frame, and a
        // paced loop then rightly waits nowhere; but it never takes more of a core than it gets.
        const auto settleBy = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
        Usage u = usageOver(c, 1.0);
        while (u.share >= kIdleShare && std::chrono::steady_clock::now() < settleBy) u = usageOver(c, 1.0);
        EXPECT_LT(u.share, kIdleShare) << b.name << ": start-up never settled";
        u = usageOver(c, 3.0);
        std::printf("%s: idle scene waited %ld times in 3 s, using %.1f%% of one core\n", b.name, u.waits,
                    u.share * 100.0);
        EXPECT_LT(u.share, kIdleShare) << b.name << ": the loop does not wait between frames";
        kill(c.pid, SIGTERM);
        int status = 0;
        EXPECT_TRUE(waitForExit(c, kExitSeconds, &status)) << b.name;
        EXPECT_TRUE(endedWell(status)) << b.name << ": " << describe(status);
    }
}


// The game on a real display (a virtual X server that xvfb/display_check.sh starts and names in
// PELMO_TEST_X_DISPLAY, 1024 x 768); skipped without one.
class PelmoOnDisplay : public PelmoProcess {
protected:
    void SetUp() override {
        const char* display = std::getenv("PELMO_TEST_X_DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no virtual display (run through xvfb/display_check.sh)";
        PelmoProcess::SetUp();
        // The X11 client libraries, unloaded at exit, leave blocks the leak checker can only
        // show as "unknown module"; leaks are the business of the tests without a display.
        env_ = {std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                "SDL_RENDER_DRIVER=software", "ASAN_OPTIONS=detect_leaks=0"};
    }

    void writeSettings(const char* text) {
        std::FILE* f = std::fopen((run_ + "/user.cfg").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }

    std::vector<std::string> env_;
};

// How long after a stop signal the game may go on working before its run ends and shutting down
// begins (the mark it writes then): it does not first finish loading or draw frames nobody will
// see. Measured as processor time, and only up to that mark, since the shutdown after it (and a
// sanitizer's own work at exit) costs the same whatever ended the run. Processor time still grows
// on a busy machine (caches shared with the load, more switches between threads) and is several
// times as much in a sanitizer build, so the bound is a share of what the game's own start-up costs
// in the same run, on the same display: a game that started its loading over, or drew on after
// the signal, would spend more than all of it. (While the loading in progress still runs to its end,
// a signal during it costs up to three quarters of it: on a busy machine every signal lands there.)
constexpr double kStopShareOfStartUp = 1.0;
// The whole stop, from the signal to the process's end: the same reasoning, with the shutdown's
// own work (settings saved, the library let go) and a sanitizer's checks at the end on top.
constexpr double kWholeStopShareOfStartUp = 1.25;
// From the signal to the process's end, by the wall clock: whatever the stop waits on (a worker's
// join, a device's close, a disk) counts here, where processor time does not see it. Everything
// kept is written before the end and what the system takes back by itself is not torn down, so a
// stop in the running game took a tenth to a fifth of the start-up's time on the same machine in
// the same minute, loaded or not; one during the loading waits for the step in progress and took up
// to 0.85 of it. A stop that waited on a stalled disk or on threads winding down takes more.
constexpr double kStopWallShareOfStartUp = 1.5;
// The shutdown's own processor time, from the mark that it began to the process's end: the
// settings and the library's end, the window given back, the rest left to the system. It took
// 0.05 to 0.09 of the start-up's (a sanitizer build, loaded or not); a shutdown that tore down
// devices, nodes one by one or every library again would spend more.
constexpr double kShutdownShareOfStartUp = 0.2;

struct StartUp {
    double processorSeconds = -1.0;  // -1 when the game never drew a frame
    double wallSeconds = -1.0;
};

// What the game takes from its start to its first frame, on this display, in this build and on
// this machine as it is now.
StartUp measureStartUp(const std::string& program, const std::string& cwd, std::vector<std::string> env,
                       const std::string& outputPrefix) {
    StartUp measured;
    MarkPipe marks;
    if (!marks.ok()) return measured;
    env.push_back("PELMO_STARTUP_MARKS_FD=" + std::to_string(marks.writeFd));
    const auto started = std::chrono::steady_clock::now();
    Child c = start(program, cwd, env, outputPrefix);
    marks.closeWriteEnd();
    if (c.pid <= 0) return measured;
    StartUp atFirstFrame;
    for (char mark; (mark = marks.next(kExitSeconds)) != 0;)
        if (mark == 'F') {
            atFirstFrame.processorSeconds = cpuSeconds(c);
            atFirstFrame.wallSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            break;
        }
    kill(c.pid, SIGTERM);
    int status = 0;
    if (!waitForExit(c, kExitSeconds, &status) || !endedWell(status)) return measured;
    return atFirstFrame;
}

// The size of the game's window as the X server has it ("640x480"), empty when there is none.
std::string gameWindowSize(const std::string& display) {
    const std::string command = "xwininfo -display " + display + " -root -tree 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return "";
    std::string size;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        const std::string text(line);
        if (text.find("\"Pelmo Glorpers") == std::string::npos) continue;
        // ... "Pelmo Glorpers ": ("Pelmo" "Pelmo")  640x480+192+144  +192+144
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 1));
        fields >> size;
        size = size.substr(0, size.find('+'));
    }
    pclose(p);
    return size;
}

TEST_F(PelmoOnDisplay, AWindowLargerThanTheDisplayIsHeldToTheDisplay) {
    writeSettings("displayWidth=100000\ndisplayHeight=100000\n");
    Child c = start(run_ + "/Pelmo", run_, env_, absolute("large"));
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(waitUntilCatching(c, SIGTERM, kStartSeconds));
    // The window shows once loading has begun.
    std::string size;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
    while ((size = gameWindowSize(std::getenv("PELMO_TEST_X_DISPLAY"))).empty() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(size, "1024x768");
    kill(c.pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(waitForExit(c, kExitSeconds, &status));
    const std::string err = readText(absolute("large.err"));
    EXPECT_TRUE(endedWell(status)) << describe(status) << "\n" << err;
    EXPECT_EQ(countOf(err, "displayWidth=8192 is larger than the display's whole 1024 x 768; 1024 is used."), 1)
        << err;
    EXPECT_EQ(countOf(err, "displayHeight=8192 is larger than the display's whole 1024 x 768; 768 is used."), 1)
        << err;
}

// The X windows titled `title` on the display. SDL's boxes give their title only as UTF-8 text,
// which xwininfo and xdotool do not read: each window's _NET_WM_NAME is asked with xprop.
std::vector<std::string> windowsNamed(const std::string& display, const std::string& title) {
    const std::string command = "export DISPLAY=" + display +
                                "; for w in $(xwininfo -root -tree 2>/dev/null | grep -o '0x[0-9a-f]*' | sort -u); do "
                                "xprop -id $w _NET_WM_NAME 2>/dev/null | grep -qF '= \"" + title +
                                "\"' && echo $w; done";
    std::vector<std::string> ids;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return ids;
    char line[128];
    while (std::fgets(line, sizeof line, p)) {
        std::string id(line);
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        if (!id.empty()) ids.push_back(id);
    }
    pclose(p);
    return ids;
}

// The box that says the game's data pack is missing: a stop signal while it is up takes it down
// and ends the game; OK on it ends the game. Either way the game could not run: status 255.
TEST_F(PelmoOnDisplay, TheMissingPackBoxAnswersAStopSignalAndItsButton) {
    const std::string display = std::getenv("PELMO_TEST_X_DISPLAY");
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xdotool or xprop";
    fs::remove(run_ + "/Pelmo0.apk");
    const struct {
        const char* name;
        bool signal;  // else Return on the box, its OK button's key
    } cases[] = {{"a stop signal", true}, {"its OK button", false}};
    for (const auto& c : cases) {
        Child child = start(run_ + "/Pelmo", run_, env_, absolute("box"));
        ASSERT_GT(child.pid, 0) << c.name;
        // Until the box is on the screen; the wall clock only guards against one that never shows.
        std::vector<std::string> boxes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
        while ((boxes = windowsNamed(display, "Error")).empty() && std::chrono::steady_clock::now() < deadline &&
               kill(child.pid, 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_FALSE(boxes.empty()) << c.name << ": no box showed\n" << readText(child.errPath);
        if (c.signal) {
            kill(child.pid, SIGTERM);
        } else {
            const std::string press = "xdotool windowfocus --sync " + boxes.front() + " key Return";
            const std::string command = "DISPLAY=" + display + " " + press + " >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << c.name;
        }
        int status = 0;
        ASSERT_TRUE(waitForExit(child, kExitSeconds, &status)) << c.name << ": the box held the game";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << c.name << ": " << describe(status);
        // The server takes a box's window away once it sees its process gone.
        const auto gone = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
        while (!windowsNamed(display, "Error").empty() && std::chrono::steady_clock::now() < gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(windowsNamed(display, "Error").empty()) << c.name << ": the box stayed on the screen";
    }
}

TEST_F(PelmoOnDisplay, AStopSignalIsAnsweredPromptlyInEveryState) {
    const struct {
        const char* name;
        const char* settings;
    } sizes[] = {{"the game's own size", ""}, {"a size held to the display", "displayWidth=100000\ndisplayHeight=100000\n"}};
    // From the first moment the signal is caught (settings, library, window) through the loading
    // panel to the running menu.
    const double delays[] = {0.0, 0.2, 0.5, 1.0, 2.0, 4.0};
    // What one stop cost: processor time from the signal to the mark that shutting down began and
    // to the exit, the shutdown's own, and the wall clock from the signal to the exit.
    struct StopCost {
        double toStop = 0.0;
        double toExit = 0.0;
        double shutdown = 0.0;
        double wall = 0.0;
    };
    // One stop signal `delay` seconds after the game catches signals.
    auto runStopCase = [&](const std::string& name, const char* settings, double delay, StopCost* cost) {
        writeSettings(settings);
        MarkPipe stopMark;
        ASSERT_TRUE(stopMark.ok()) << name;
        std::vector<std::string> env = env_;
        env.push_back("PELMO_STOP_MARK_FD=" + std::to_string(stopMark.writeFd));
        Child c = start(run_ + "/Pelmo", run_, env, absolute("stop"));
        stopMark.closeWriteEnd();
        ASSERT_GT(c.pid, 0) << name;
        ASSERT_TRUE(waitUntilCatching(c, SIGTERM, kStartSeconds)) << name;
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        const double before = cpuSeconds(c);
        const auto signalled = std::chrono::steady_clock::now();
        kill(c.pid, SIGTERM);
        const char mark = stopMark.next(kExitSeconds);
        // Read as the mark is seen: the game may have gone a little way on, never less.
        const double atStop = cpuSeconds(c);
        int status = 0;
        double atExit = 0.0;
        EXPECT_TRUE(waitForExit(c, kExitSeconds, &status, &atExit)) << name << ": did not end";
        cost->wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        cost->toStop = atStop - before;
        cost->toExit = atExit - before;
        cost->shutdown = atExit - atStop;
        const std::string err = readText(absolute("stop.err"));
        ASSERT_EQ(mark, 'S') << name << ": no mark that shutting down began\n" << err;
        EXPECT_TRUE(endedWell(status)) << name << ": " << describe(status) << "\n" << err;
        EXPECT_TRUE(fs::exists(run_ + "/user.cfg")) << name;
        std::printf("%s: %.2f s of processor time after the signal to the stop, %.2f s to the exit; %.2f s by the "
                    "wall clock to the exit\n",
                    name.c_str(), cost->toStop, cost->toExit, cost->wall);
    };
    for (const auto& size : sizes) {
        writeSettings(size.settings);
        const StartUp measured = measureStartUp(run_ + "/Pelmo", run_, env_, absolute("startup"));
        double startUp = measured.processorSeconds;
        ASSERT_GT(startUp, 0.0) << size.name << ": no first frame\n" << readText(absolute("startup.err"));
        std::printf("%s: %.2f s of processor time from the start to the first frame, %.2f s by the wall clock\n",
                    size.name, startUp, measured.wallSeconds);
        double startUpWall = measured.wallSeconds;
        for (double delay : delays) {
            const std::string name = std::string(size.name) + ", signal after " + std::to_string(delay) + " s";
            StopCost cost;
            runStopCase(name, size.settings, delay, &cost);
            if (HasFatalFailure()) return;
            const auto overABound = [&] {
                return cost.toStop >= kStopShareOfStartUp * startUp || cost.toExit >= kWholeStopShareOfStartUp * startUp ||
                       cost.shutdown >= kShutdownShareOfStartUp * startUp || cost.wall >= kStopWallShareOfStartUp * startUpWall;
            };
            // The machine's load may have changed since the start-up was timed: the case is judged
            // against a start-up timed again now and taken once more; twice, since at a load of 40
            // the wall clocks of two starts a minute apart were seen to differ by half, and the
            // processor time of a start by a quarter (1.09 s, then a signal 0.2 s in cost 1.36 s).
            // A game that worked on after the signal would spend more than a whole start each time.
            for (int again = 1; again <= 2 && overABound(); ++again) {
                writeSettings(size.settings);
                const StartUp now = measureStartUp(run_ + "/Pelmo", run_, env_, absolute("startup"));
                startUpWall = now.wallSeconds;
                startUp = std::max(startUp, now.processorSeconds);
                runStopCase(name + " (again)", size.settings, delay, &cost);
                if (HasFatalFailure()) return;
            }
            EXPECT_LT(cost.toStop, kStopShareOfStartUp * startUp) << name << ": worked on after the signal";
            EXPECT_LT(cost.toExit, kWholeStopShareOfStartUp * startUp) << name << ": a slow shutdown after the signal";
            EXPECT_LT(cost.shutdown, kShutdownShareOfStartUp * startUp) << name << ": a slow shutdown";
            EXPECT_LT(cost.wall, kStopWallShareOfStartUp * startUpWall) << name << ": a slow way out";
        }
    }
}

}  // namespace
