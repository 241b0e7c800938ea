// The sound server output against a real PulseAudio server of the test's own: its mix runs on a
// thread of the game's, which applies the game's commands at the server's requests and ends with
// the close; a server restarted under it is played to again; and a fault in the mix ends the game
// with the tools' report, as any thread's would.
// Skipped where no `pulseaudio` (and its `pactl`) is installed (it is not among the build's packages: on a
// desktop it would replace the running sound server).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Sanitizers.h"
#include "platform/audio/AudioBackends.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/audio_fixtures.h"

namespace {

constexpr uint32_t kRate = 44100;
// Set for a death test's child, which plays to its parent's server rather than start one.
constexpr const char* kServerGiven = "PELMO_TEST_PULSE_GIVEN";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class Done>
bool within(double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// This process's threads named `name`.
int threadsNamed(const std::string& name) {
    int found = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (readFile(task.path().string() + "/comm") == name + "\n") ++found;
    return found;
}

// The processes this one's threads started that still run (or wait to be collected).
size_t childProcesses(pid_t server) {
    size_t found = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream list(readFile(task.path().string() + "/children"));
        for (pid_t pid; list >> pid;)
            if (pid != server) ++found;
    }
    return found;
}

// The server's answer, asked by pactl: once an output's thread runs, a second thread's use of
// libpulse would recycle the library's memory between the two through its lock-free lists, which
// the thread sanitizer cannot see into (the game asks only before its output starts); and libpulse
// refuses a forked child of a process that used it.
bool pactlAnswers() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execl("/usr/bin/timeout", "timeout", "5", "/usr/bin/pactl", "info", nullptr);
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class PulseServer {
public:
    PulseServer() {
        if (::access("/usr/bin/pulseaudio", X_OK) != 0 || ::access("/usr/bin/pactl", X_OK) != 0) return;
        if (std::getenv(kServerGiven)) {
            pid_ = -1;
            answering_ = true;
            return;
        }
        folder_ = ::testing::TempDir() + "pelmo-pulse-" + std::to_string(::getpid());
        ::mkdir(folder_.c_str(), 0700);
        socket_ = folder_ + "/native";
        ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        start();
    }
    ~PulseServer() { stop(); }
    bool installed() const { return pid_ != 0; }
    bool answering() const { return answering_; }
    pid_t pid() const { return pid_; }

    // Killed as a crash would end it, or as a restart's first half does.
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    void start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
            ::setenv("HOME", folder_.c_str(), 1);
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            const std::string native = "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1";
            ::freopen("/dev/null", "w", stderr);
            ::execl("/usr/bin/pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                    "--use-pid-file=no", "--system=no", "-L", native.c_str(), "-L", "module-null-sink sink_name=pelmo",
                    nullptr);
            ::_exit(127);
        }
        answering_ = within(60, [] { return pactlAnswers(); });
    }

private:
    std::string folder_, socket_;
    pid_t pid_ = 0;
    bool answering_ = false;
};

std::shared_ptr<const platform::PcmSamples> tone() {
    return std::make_shared<const platform::PcmSamples>(1, kRate, fixtures::sine(kRate, 441.0, 8000.0, kRate));
}

TEST(PulseOutputServer, MixesOnAThreadOfTheGamesWhichEndsWithTheClose) {
    PulseServer server;
    if (!server.installed()) GTEST_SKIP() << "no pulseaudio and pactl programs";
    ASSERT_TRUE(server.answering());
    platform::Mixer mixer(kRate);
    auto output = platform::createPulseAudio();
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        ASSERT_TRUE(output->open(mixer));
        EXPECT_EQ(threadsNamed("audio-pulse"), 1) << "a thread of this process";
        EXPECT_EQ(childProcesses(server.pid()), 0u) << "no process of its own";

        // The game's commands reach the mix on the thread, at the server's requests.
        platform::Voice* voice = mixer.createVoice(tone());
        mixer.play(voice, true);
        mixer.setLevel(voice, -600);
        EXPECT_TRUE(within(60, [&] {
            return mixer.commandsApplied() == mixer.commandsIssued() && output->deviceCounts().requests > 20;
        }));
        mixer.releaseVoice(voice);
        ::testing::internal::CaptureStderr();
        output->close();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "") << "a close that went well says nothing";
        EXPECT_EQ(threadsNamed("audio-pulse"), 0) << "ended and joined by the close";
    }
}

TEST(PulseOutputServer, AServerRestartedUnderTheStreamIsPlayedToAgain) {
    PulseServer server;
    if (!server.installed()) GTEST_SKIP() << "no pulseaudio and pactl programs";
    ASSERT_TRUE(server.answering());
    platform::Mixer mixer(kRate);
    auto output = platform::createPulseAudio();
    ASSERT_TRUE(output->open(mixer));
    ASSERT_TRUE(within(60, [&] { return output->deviceCounts().requests > 5; }));

    server.stop();
    // While no server runs, the game's commands are still taken by the mixing side.
    platform::Voice* voice = mixer.createVoice(tone());
    mixer.play(voice, true);
    EXPECT_TRUE(within(60, [&] { return mixer.commandsApplied() == mixer.commandsIssued(); }));

    server.start();
    ASSERT_TRUE(server.answering());
    const auto restarted = std::chrono::steady_clock::now();
    const uint64_t before = output->deviceCounts().requests;
    EXPECT_TRUE(within(60, [&] { return output->deviceCounts().requests > before; }));
    // For the record (no bound asserted): how soon the stream was written again once the server
    // answered. (A fresh null sink then takes its first cycle, some 1.8 s, before asking for more.)
    std::printf("written again %.0f ms after the restarted server answered\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - restarted).count());
    EXPECT_TRUE(within(60, [&] { return output->deviceCounts().requests > before + 5; }));
    mixer.releaseVoice(voice);
    ::testing::internal::CaptureStderr();
    output->close();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("its stream was made again 1 time(s)"), std::string::npos) << said;
    EXPECT_EQ(said.find("went on without sound"), std::string::npos) << said;
}

// Music alone, no effect: a steady stream.
class SteadyStream : public platform::MixerStream {
public:
    void render(float* stereo, int frames) override {
        for (int i = 0; i < frames; ++i, ++at_) {
            const float v = 0.2f * static_cast<float>(std::sin(static_cast<double>(at_) * 0.05));
            stereo[i * 2] += v;
            stereo[i * 2 + 1] += v;
        }
    }

private:
    uint64_t at_ = 0;
};

// Requests the server made over `seconds`.
uint64_t requestsOver(platform::AudioBackend& output, double seconds) {
    const uint64_t before = output.deviceCounts().requests;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return output.deviceCounts().requests - before;
}

// While only the music sounds the stream is written far ahead in fewer, larger requests; the game's
// next command is written again just past where the server reads (a rewrite, not a wait for the
// deep buffer to play out), and the plain buffer's requests follow, with no underrun.
TEST(PulseOutputServer, OnlyMusicIsWrittenFarAheadAndACommandIsWrittenAgainAtOnce) {
    PulseServer server;
    if (!server.installed()) GTEST_SKIP() << "no pulseaudio and pactl programs";
    ASSERT_TRUE(server.answering());
    platform::Mixer mixer(kRate);
    SteadyStream music;
    mixer.setStream(&music);
    auto output = platform::createPulseAudio();
    ASSERT_TRUE(output->open(mixer));
    ASSERT_TRUE(within(60, [&] { return output->deviceCounts().deepSpells > 0; })) << "never written far ahead";
    // Far ahead, the server asks about a third as often as for the plain buffer (at 46 ms, 27
    // times a second against 87; at the most latency a busy machine grows it to, 16 against 50).
    const uint64_t deep = requestsOver(*output, 1.0);
    EXPECT_EQ(output->deviceCounts().rewrites, 0u);

    platform::Voice* voice = mixer.createVoice(tone());
    mixer.play(voice, true);
    ASSERT_TRUE(within(60, [&] { return mixer.commandsApplied() == mixer.commandsIssued(); }));
    // One rewrite at most. None where the server's answer came so late (a busy machine) that what
    // it still held was within the rewrite's margin: the command then went into the requests let
    // pass meanwhile, at once and behind no more than that margin.
    EXPECT_LE(output->deviceCounts().rewrites, 1u);
    // With the voice sounding, the plain buffer again.
    const uint64_t plain = requestsOver(*output, 1.0);
    EXPECT_LT(deep * 10, plain * 6) << deep << " requests a second far ahead, " << plain << " plain";
    EXPECT_EQ(output->deviceCounts().deepSpells, 1u);
    mixer.releaseVoice(voice);
    // Quiet again: far ahead again.
    EXPECT_TRUE(within(60, [&] { return output->deviceCounts().deepSpells == 2; }));
    output->close();
    mixer.setStream(nullptr);
}

// A mix callback with a fault planted: in the address sanitizer's build a read one past its
// buffer, elsewhere a read of address 0.
class FaultyStream : public platform::MixerStream {
public:
    void render(float* stereo, int frames) override {
#if PELMO_ADDRESS_SANITIZER
        const std::unique_ptr<float[]> own(new float[static_cast<size_t>(frames) * 2]());
        volatile float* past = own.get() + static_cast<size_t>(frames) * 2;
        stereo[0] += *past;
#else
        volatile float* nothing = nullptr;
        stereo[0] += *nothing;
#endif
    }
};

// The game ended by a fault of its mixing thread, with the report: exit status, not 0.
bool endedByTheFault(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

TEST(PulseOutputServer, AFaultInTheMixEndsTheGameWithTheReport) {
    PulseServer server;
    if (!server.installed()) GTEST_SKIP() << "no pulseaudio and pactl programs";
    ASSERT_TRUE(server.answering());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv(kServerGiven, "1", 1);
    EXPECT_EXIT(
        {
            platform::Mixer mixer(kRate);
            auto output = platform::createPulseAudio();
            if (!output->open(mixer)) std::_Exit(0);
            FaultyStream faulty;
            mixer.setStream(&faulty);
            // Ends here only if the fault went unseen.
            std::this_thread::sleep_for(std::chrono::seconds(60));
            std::_Exit(0);
        },
        endedByTheFault, PELMO_ADDRESS_SANITIZER ? "heap-buffer-overflow" : "");
    ::unsetenv(kServerGiven);
}

}  // namespace
