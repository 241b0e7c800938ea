// The sound server output against a real PulseAudio server of the test's own: its task runs as a
// process of its own, in a session of its own, mixes the game's commands at the server's requests,
// ends with the close, and a task killed from outside leaves the game silent, not waiting.
// Skipped where no `pulseaudio` program is installed (it is not among the build's packages: on a
// desktop it would replace the running sound server).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/audio_fixtures.h"

namespace {

constexpr uint32_t kRate = 44100;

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

// The processes this one's threads started that still run (or wait to be collected), by name.
std::vector<pid_t> childrenNamed(const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream list(readFile(task.path().string() + "/children"));
        for (pid_t pid; list >> pid;) {
            std::string comm = readFile("/proc/" + std::to_string(pid) + "/comm");
            if (!comm.empty() && comm.back() == '\n') comm.pop_back();
            if (comm == name) found.push_back(pid);
        }
    }
    return found;
}

// The session (field 6) and scheduling group of a process.
pid_t sessionOf(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    pid_t parent = 0, group = 0, session = 0;
    fields >> state >> parent >> group >> session;
    return session;
}

class PulseServer {
public:
    PulseServer() {
        if (::access("/usr/bin/pulseaudio", X_OK) != 0) return;
        folder_ = ::testing::TempDir() + "pelmo-pulse-" + std::to_string(::getpid());
        ::mkdir(folder_.c_str(), 0700);
        socket_ = folder_ + "/native";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
            ::setenv("HOME", folder_.c_str(), 1);
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            const std::string native = "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1";
            ::freopen("/dev/null", "w", stderr);
            ::execl("/usr/bin/pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                    "--use-pid-file=no", "-L", native.c_str(), "-L", "module-null-sink sink_name=pelmo", nullptr);
            ::_exit(127);
        }
        ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        answering_ = within(60, [] { return platform::pulseServerAnswers(); });
    }
    ~PulseServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool installed() const { return pid_ != 0; }
    bool answering() const { return answering_; }

private:
    std::string folder_, socket_;
    pid_t pid_ = 0;
    bool answering_ = false;
};

std::shared_ptr<const platform::PcmSamples> tone() {
    return std::make_shared<const platform::PcmSamples>(1, kRate, fixtures::sine(kRate, 441.0, 8000.0, kRate));
}

TEST(PulseOutputProcess, MixesInAProcessOfItsOwnWhichOutlivesACloseForTheNextOpen) {
    PulseServer server;
    if (!server.installed()) GTEST_SKIP() << "no pulseaudio program";
    ASSERT_TRUE(server.answering());
    platform::Mixer mixer(kRate);
    auto output = platform::createPulseAudio();
    // Twice in one game: the client library refuses a second process, so both run in the first.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        ASSERT_TRUE(output->open(mixer));
        const std::vector<pid_t> tasks = childrenNamed("audio-pulse");
        ASSERT_EQ(tasks.size(), 1u);
        const pid_t task = tasks[0];
        EXPECT_EQ(sessionOf(task), task) << "a session, and so a scheduling group, of its own";
        EXPECT_NE(sessionOf(task), sessionOf(::getpid()));
        const std::string group = readFile("/proc/" + std::to_string(task) + "/autogroup");
        if (!group.empty()) EXPECT_NE(group, readFile("/proc/self/autogroup"));

        // The game's commands reach the mix in the other process, at the server's requests.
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
        EXPECT_EQ(childrenNamed("audio-pulse"), tasks) << "the same process, idle, for the next open";
    }
}

TEST(PulseOutputProcess, ATaskKilledFromOutsideLeavesTheGameSilentNotWaiting) {
    PulseServer server;
    if (!server.installed()) GTEST_SKIP() << "no pulseaudio program";
    ASSERT_TRUE(server.answering());
    platform::Mixer mixer(kRate);
    auto output = platform::createPulseAudio();
    ASSERT_TRUE(output->open(mixer));
    const std::vector<pid_t> tasks = childrenNamed("audio-pulse");
    ASSERT_EQ(tasks.size(), 1u);
    ASSERT_TRUE(within(60, [&] { return output->deviceCounts().requests > 5; }));
    ::kill(tasks[0], SIGKILL);
    ASSERT_TRUE(within(60, [&] { return childrenNamed("audio-pulse").empty(); }));
    // The game's side goes on: its commands are taken without a mixing side to apply them.
    platform::Voice* voice = mixer.createVoice(tone());
    mixer.play(voice, false);
    ::testing::internal::CaptureStderr();
    output->close();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the sound server's stream ended; the game went on without sound"), std::string::npos) << said;
    EXPECT_EQ(said.find("left behind"), std::string::npos) << "the close must not wait on a task that is gone";
}

}  // namespace
