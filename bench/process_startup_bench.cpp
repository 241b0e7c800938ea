// The whole game process from its start to its first frame, headless, as a player's launch meets
// it: the dynamic loader, the engine's start-up and the first frame. Each run starts a fresh Pelmo
// from a scratch copy of a run folder, reads the marks it writes down a pipe ('M' as its entry
// starts, a letter as each start-up phase ends, 'F' once the first frame is shown), then stops it. PELMO_STARTUP_RUN_FOLDERS (folders
// split by ':') times other builds' run folders side by side with this one, e.g. an older build.
// Each launch waits for the copy's folder to settle, as an installed game's has;
// PELMO_STARTUP_UNSETTLED=1 launches at once, as a game started again right after its last exit.
// A game keeps a record of the pack entries whose checks passed and checks them again only when
// their pack changes; PELMO_STARTUP_FIRST_CHECK=1 takes the record away before each launch, so
// every launch checks as the first one after an install or an update does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Fd number the marks arrive on in the child.
constexpr int kMarkFd = 3;
constexpr int kTimeoutMs = 30000;

// A scratch copy of a run folder: the program copied (it works in its own real folder), the rest
// linked; settings files are left out, so every run starts as a first launch does.
struct ScratchRun {
    std::string folder;
    std::string program;

    explicit ScratchRun(const fs::path& dist) {
        char pattern[] = "/tmp/pelmo_process_startup_XXXXXX";
        std::error_code ec;
        if (!fs::exists(dist / "Pelmo", ec) || !mkdtemp(pattern)) return;
        folder = pattern;
        for (const fs::directory_entry& e : fs::directory_iterator(dist, ec)) {
            const std::string name = e.path().filename().string();
            const std::string ext = e.path().extension().string();
            if (ext == ".cfg" || ext == ".INI" || ext == ".ini") continue;
            if (name == "Pelmo")
                fs::copy_file(e.path(), fs::path(folder) / name, ec);
            else
                fs::create_symlink(fs::absolute(e.path()), fs::path(folder) / name, ec);
        }
        fs::create_directory(fs::path(folder) / "home", ec);
        program = folder + "/Pelmo";
    }
    ~ScratchRun() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// The phases in the order the game's entry takes them, each named by the mark that ends it.
constexpr struct {
    char mark;
    const char* name;
} kPhases[] = {{'M', "loader_ms"},     {'D', "data_check_ms"},  {'L', "library_ms"}, {'E', "engine_ms"},
               {'S', "shared_ms"},     {'P', "play_ms"},        {'U', "menu_ms"},    {'W', "splash_ms"},
               {'B', "scoreboard_ms"}, {'H', "highscores_ms"}, {'F', "first_frame_ms"}};
constexpr int kPhaseCount = static_cast<int>(sizeof kPhases / sizeof kPhases[0]);

struct Marks {
    double entry = -1;            // ms from the spawn to 'M'
    double frame = -1;            // ms from the spawn to 'F'
    double at[kPhaseCount] = {};  // ms from the spawn to each phase's mark (0: not seen)
    double cpuMain = 0;           // processor ms of the main thread up to 'F'
    double cpuAll = 0;            // the same for all its threads
};

// Processor time a task has run, from the scheduler's own count (nanoseconds, where the process
// clocks count whole ticks); -1 when it cannot be read.
double runMilliseconds(const std::string& schedstat) {
    std::FILE* f = std::fopen(schedstat.c_str(), "r");
    if (!f) return -1;
    unsigned long long ns = 0;
    const bool read = std::fscanf(f, "%llu", &ns) == 1;
    std::fclose(f);
    return read ? static_cast<double>(ns) / 1e6 : -1;
}

// Read as the first frame's mark arrives: the processor time the game took to show it, which a
// busy machine delays but does not add to, as it adds to the elapsed time. The game shows no more
// until the next frame is due, so the little it runs between its mark and this read is idle.
void readProcessorTime(pid_t pid, Marks& marks) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(tasks, ec)) {
        const double ms = runMilliseconds(e.path().string() + "/schedstat");
        if (ms < 0) continue;
        marks.cpuAll += ms;
        if (e.path().filename() == std::to_string(pid)) marks.cpuMain = ms;
    }
}

// The engine keeps its listing of the run folder only once the folder's last change is two
// seconds behind (file times can be that coarse); until then every resource read lists the folder
// again. An installed game's folder has long settled, but a scratch copy made just now has not,
// and the game changes it as it goes (its settings file is written at exit). So every launch
// starts as a player's does: the last run's settings taken away, then the folder left to settle.
constexpr int64_t kFolderSettleNanoseconds = 2'100'000'000;

void settleFolder(const ScratchRun& run) {
    for (const char* name : {"user.cfg", "log.txt"}) std::remove((run.folder + "/" + name).c_str());
    if (std::getenv("PELMO_STARTUP_FIRST_CHECK") != nullptr) std::remove((run.folder + "/checked_packs.dat").c_str());
    for (;;) {
        struct stat st {};
        timespec now{};
        if (::stat(run.folder.c_str(), &st) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0) return;
        const int64_t age = (static_cast<int64_t>(now.tv_sec) - st.st_ctim.tv_sec) * 1'000'000'000 +
                            (now.tv_nsec - st.st_ctim.tv_nsec);
        if (age >= kFolderSettleNanoseconds) return;
        ::usleep(static_cast<useconds_t>(std::min<int64_t>(kFolderSettleNanoseconds - age, 500'000'000) / 1000));
    }
}

// One launch: spawn, read the marks, stop the game with SIGTERM and reap it.
bool launchOnce(const ScratchRun& run, Marks& marks) {
    if (std::getenv("PELMO_STARTUP_UNSETTLED") == nullptr) settleFolder(run);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kMarkFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = {"PELMO_BACKEND=headless", "PELMO_AUDIO=headless",
                                    "PELMO_STARTUP_MARKS_FD=" + std::to_string(kMarkFd),
                                    "HOME=" + run.folder + "/home", "XDG_CONFIG_HOME=" + run.folder + "/home",
                                    "XDG_DATA_HOME=" + run.folder + "/home"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = run.program;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    bool ok = spawned == 0;
    while (ok && marks.frame < 0) {
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, kTimeoutMs) != 1 || read(fds[0], &c, 1) != 1) {
            ok = false;
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (c == 'M') marks.entry = ms;
        if (c == 'F') {
            marks.frame = ms;
            readProcessorTime(pid, marks);
        }
        for (int i = 0; i < kPhaseCount; ++i)
            if (kPhases[i].mark == c) marks.at[i] = ms;
    }
    close(fds[0]);
    if (spawned == 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return ok && marks.entry >= 0;
}

// One scratch copy per run folder for the whole program, so its repetitions are one player's
// starts one after another (each without settings), not each a fresh install.
const ScratchRun& scratchFor(const std::string& dist) {
    static std::map<std::string, std::unique_ptr<ScratchRun>> runs;
    std::unique_ptr<ScratchRun>& run = runs[dist];
    if (!run) run = std::make_unique<ScratchRun>(dist);
    return *run;
}

void BM_ProcessToFirstFrame(benchmark::State& state, std::string dist) {
    const ScratchRun& run = scratchFor(dist);
    if (run.program.empty()) {
        state.SkipWithError(("no run folder with Pelmo at " + dist).c_str());
        return;
    }
    double entry = 0, frame = 0, cpuMain = 0, cpuAll = 0;
    double phase[kPhaseCount] = {};
    int64_t runs = 0;
    for (auto _ : state) {
        Marks marks;
        if (!launchOnce(run, marks)) {
            state.SkipWithError("the game gave no first-frame mark");
            return;
        }
        state.SetIterationTime(marks.frame / 1000.0);
        entry += marks.entry;
        frame += marks.frame;
        cpuMain += marks.cpuMain;
        cpuAll += marks.cpuAll;
        // A phase runs from the last mark seen before its own (an older build marks fewer).
        double last = 0;
        for (int i = 0; i < kPhaseCount; ++i) {
            if (marks.at[i] <= 0) continue;
            phase[i] += marks.at[i] - last;
            last = marks.at[i];
        }
        ++runs;
    }
    // The loader (and static initialisers) before the entry; the engine, screens and first frame after.
    state.counters["entry_to_frame_ms"] = (frame - entry) / runs;
    state.counters["cpu_main_thread_ms"] = cpuMain / runs;
    state.counters["cpu_all_threads_ms"] = cpuAll / runs;
    for (int i = 0; i < kPhaseCount; ++i) state.counters[kPhases[i].name] = phase[i] / runs;
}

const bool registered = [] {
    std::vector<std::string> folders = {std::string(PELMO_BINARY_DIR) + "/dist"};
    if (const char* more = std::getenv("PELMO_STARTUP_RUN_FOLDERS")) {
        std::string list = more;
        for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(':', at);
            if (end == std::string::npos) end = list.size();
            if (end > at) folders.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    for (const std::string& f : folders)
        benchmark::RegisterBenchmark(("ProcessToFirstFrame/" + f).c_str(), BM_ProcessToFirstFrame, f)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
