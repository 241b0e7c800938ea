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
// PELMO_STARTUP_ROUNDS=<n> launches the run folders in turn, n rounds (the first folder of each
// round moving on by one), so a change of the machine's load falls on every build alike; each
// folder's line then reports its own n launches.
// PELMO_STARTUP_DISPLAY=1 starts the game in a window on the display DISPLAY names (a virtual X
// server), with the sound output PELMO_AUDIO names or the default, as a player's start is.
// PELMO_STARTUP_INSTALLS=<prefix>[:<prefix>] times installs (`cmake --install`), each run from a
// scratch copy of its prefix with a player's home of its own. PELMO_STARTUP_PLAYERS_LIBRARY=valid
// or =damaged then puts a library update of 128 MiB, the most the game accepts, in the player's
// folder: the install's own library padded to that size, signed (with the install's update key
// replaced by the bench's) or with a signature that does not hold; every launch finds it unchecked.
// Each line reports the game's peak memory at its first frame (peak_mb, VmHWM).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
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

constexpr uint64_t kPlayersLibraryBytes = uint64_t{128} << 20;

// The bench's own update key, a fixed seed.
EVP_PKEY* benchKey() {
    uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<uint8_t>(100 + i);
    return EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, sizeof seed);
}

std::string readFile(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    char block[1 << 16];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string signedBy(EVP_PKEY* key, const std::string& bytes) {
    std::string sig(64, '\0');
    size_t len = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestSign(ctx, reinterpret_cast<uint8_t*>(sig.data()), &len,
                                   reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? sig : std::string();
}

// The player's folder of a scratch install given the update PELMO_STARTUP_PLAYERS_LIBRARY names, and
// the install told the bench's key. False when the install lacks its library or key folder.
bool putPlayersLibrary(const fs::path& prefix, const fs::path& home, const std::string& kind) {
    fs::path library, keyFolder;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(prefix, ec)) {
        if (e.path().filename() == "Ombrisk.dll") library = e.path();
        if (e.path().filename() == "pelmo-layout") keyFolder = e.path().parent_path() / "Ombrisk";
    }
    if (library.empty() || keyFolder.empty()) return false;
    EVP_PKEY* key = benchKey();
    uint8_t pub[32];
    size_t len = sizeof pub;
    EVP_PKEY_get_raw_public_key(key, pub, &len);
    std::string hex;
    for (const uint8_t b : pub) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    const fs::path players = home / "pelmo" / "Ombrisk";
    fs::create_directories(players, ec);
    std::string bytes = readFile(library);
    bytes.resize(kPlayersLibraryBytes, '\0');
    const std::string pack = readFile(keyFolder / "Kelvane.dat");
    std::string sig = signedBy(key, bytes);
    const std::string packSig = signedBy(key, pack);
    EVP_PKEY_free(key);
    if (kind == "damaged") sig[0] = static_cast<char>(sig[0] ^ 1);
    return writeFile(keyFolder / "UpdateKey.txt", hex + "\n") && writeFile(players / "Ombrisk.dll", bytes) &&
           writeFile(players / "Ombrisk.dll.sig", sig) && writeFile(players / "Kelvane.dat", pack) &&
           writeFile(players / "Kelvane.dat.sig", packSig);
}

// A scratch copy of a run folder: the program copied (it works in its own real folder), the rest
// linked; settings files are left out, so every run starts as a first launch does. An install's
// prefix is copied whole (the program finds its data by its own place).
struct ScratchRun {
    std::string folder;
    std::string program;
    std::string players;  // the player's library folder, when a library update was put there

    explicit ScratchRun(const fs::path& dist) {
        char pattern[] = "/tmp/pelmo_process_startup_XXXXXX";
        std::error_code ec;
        if (fs::exists(dist / "bin" / "pelmo", ec)) {
            if (!mkdtemp(pattern)) return;
            folder = pattern;
            fs::copy(dist, folder, fs::copy_options::recursive, ec);
            fs::create_directory(fs::path(folder) / "home", ec);
            const char* kind = std::getenv("PELMO_STARTUP_PLAYERS_LIBRARY");
            if (ec || (kind && !putPlayersLibrary(folder, fs::path(folder) / "home", kind))) return;
            if (kind) players = folder + "/home/pelmo/Ombrisk/";
            program = folder + "/bin/pelmo";
            return;
        }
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
    double peakMb = 0;            // the game's peak resident memory at 'F' (VmHWM)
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
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status)) {
        unsigned long kb = 0;
        if (std::sscanf(line, "VmHWM: %lu kB", &kb) == 1) marks.peakMb = static_cast<double>(kb) / 1024;
    }
    if (status) std::fclose(status);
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
    // Every launch meets the library update unchecked, as the first start after it came does.
    if (!run.players.empty()) std::remove((run.players + "Ombrisk.dll.failed-check").c_str());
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
    std::vector<std::string> env = {"PELMO_STARTUP_MARKS_FD=" + std::to_string(kMarkFd),
                                    "HOME=" + run.folder + "/home", "XDG_CONFIG_HOME=" + run.folder + "/home",
                                    "XDG_DATA_HOME=" + run.folder + "/home"};
    if (std::getenv("PELMO_STARTUP_DISPLAY") != nullptr) {
        for (const char* name : {"DISPLAY", "PELMO_AUDIO", "XDG_RUNTIME_DIR", "SDL_AUDIODRIVER"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    } else {
        env.push_back("PELMO_BACKEND=headless");
        env.push_back("PELMO_AUDIO=headless");
    }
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

std::vector<std::string>& runFolders() {
    static std::vector<std::string> folders;
    return folders;
}

int interleavedRounds() {
    const char* rounds = std::getenv("PELMO_STARTUP_ROUNDS");
    const int n = rounds ? std::atoi(rounds) : 0;
    return n > 0 ? n : 0;
}

// All folders' launches, taken in turn on the first folder's first call; empty for a folder
// whose launch failed.
const std::vector<Marks>& interleavedMarks(const std::string& dist) {
    static std::map<std::string, std::vector<Marks>> marks;
    static bool taken = false;
    if (!taken) {
        taken = true;
        const std::vector<std::string>& folders = runFolders();
        const size_t n = folders.size();
        std::map<std::string, bool> failed;
        for (int round = 0; round < interleavedRounds(); ++round) {
            for (size_t k = 0; k < n; ++k) {
                const std::string& f = folders[(k + static_cast<size_t>(round)) % n];
                const ScratchRun& run = scratchFor(f);
                if (run.program.empty() || failed[f]) continue;
                Marks m;
                if (launchOnce(run, m))
                    marks[f].push_back(m);
                else
                    failed[f] = true;
            }
        }
        for (const auto& [f, bad] : failed)
            if (bad) marks[f].clear();
    }
    return marks[dist];
}

void BM_ProcessToFirstFrame(benchmark::State& state, std::string dist) {
    const ScratchRun& run = scratchFor(dist);
    if (run.program.empty()) {
        state.SkipWithError(("no run folder with Pelmo at " + dist).c_str());
        return;
    }
    const bool interleaved = interleavedRounds() > 0;
    const std::vector<Marks>* taken = interleaved ? &interleavedMarks(dist) : nullptr;
    if (taken && taken->size() != static_cast<size_t>(state.max_iterations)) {
        state.SkipWithError("the game gave no first-frame mark");
        return;
    }
    double entry = 0, frame = 0, cpuMain = 0, cpuAll = 0, peak = 0;
    double phase[kPhaseCount] = {};
    std::vector<double> frames, mains, phases[kPhaseCount];
    int64_t runs = 0;
    for (auto _ : state) {
        Marks marks;
        if (taken) {
            marks = (*taken)[static_cast<size_t>(runs)];
        } else if (!launchOnce(run, marks)) {
            state.SkipWithError("the game gave no first-frame mark");
            return;
        }
        state.SetIterationTime(marks.frame / 1000.0);
        entry += marks.entry;
        frame += marks.frame;
        cpuMain += marks.cpuMain;
        cpuAll += marks.cpuAll;
        peak = std::max(peak, marks.peakMb);
        frames.push_back(marks.frame);
        mains.push_back(marks.cpuMain);
        // A phase runs from the last mark seen before its own (an older build marks fewer).
        double last = 0;
        for (int i = 0; i < kPhaseCount; ++i) {
            if (marks.at[i] <= 0) continue;
            phase[i] += marks.at[i] - last;
            phases[i].push_back(marks.at[i] - last);
            last = marks.at[i];
        }
        ++runs;
    }
    // The loader (and static initialisers) before the entry; the engine, screens and first frame after.
    state.counters["entry_to_frame_ms"] = (frame - entry) / runs;
    // One slow launch (the machine busy for a moment) moves a mean; the medians stay.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters["frame_median_ms"] = median(frames);
    state.counters["cpu_main_median_ms"] = median(mains);
    for (int i = 0; i < kPhaseCount; ++i)
        state.counters[std::string(kPhases[i].name).replace(std::string(kPhases[i].name).size() - 3, 3, "_median_ms")] =
            median(phases[i]);
    state.counters["cpu_main_thread_ms"] = cpuMain / runs;
    state.counters["cpu_all_threads_ms"] = cpuAll / runs;
    state.counters["peak_mb"] = peak;
    for (int i = 0; i < kPhaseCount; ++i) state.counters[kPhases[i].name] = phase[i] / runs;
}

// Folders split by ':' appended to `out`.
void splitFolders(const char* list, std::vector<std::string>& out) {
    const std::string text = list ? list : "";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(':', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

const bool registered = [] {
    std::vector<std::string>& folders = runFolders();
    folders = {std::string(PELMO_BINARY_DIR) + "/dist"};
    splitFolders(std::getenv("PELMO_STARTUP_RUN_FOLDERS"), folders);
    if (const char* installs = std::getenv("PELMO_STARTUP_INSTALLS")) {
        // Installs alone, when named: the run folder has no player's library to check.
        folders.clear();
        splitFolders(installs, folders);
    }
    const int rounds = interleavedRounds();
    for (const std::string& f : folders)
        benchmark::RegisterBenchmark(("ProcessToFirstFrame/" + f).c_str(), BM_ProcessToFirstFrame, f)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(rounds > 0 ? rounds : 1);
    return true;
}();

}  // namespace
BENCHMARK_MAIN();
