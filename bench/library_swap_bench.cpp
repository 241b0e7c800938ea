// The wait an installed update costs the player: the library unloaded, loaded again, its catalogue
// session entered and its first frame drawn, as the binding does it between two frames once the
// update is ready (the files' renames are not in it: they take microseconds). The library is the
// one of this build's run folder, as shipped (argument 0) or padded to that many MiB (a storefront
// library with its own renderer weighs 32), in a scratch copy of its folder. Run it beside a busy
// program (taskset one core with `sh -c 'while :; do :; done'`) for the busy case.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "api/OmbriskApi.h"
#include "bench/PhaseTimer.h"
#include "lib/om_apifunctions.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

constexpr const char* kPhases[] = {"unload", "load", "session", "first_draw"};
constexpr int kPhaseCount = static_cast<int>(sizeof kPhases / sizeof kPhases[0]);
using PhaseTimer = ::PhaseTimer<kPhaseCount>;

// A scratch run folder with a copy of the build's library folder, its library padded to the size.
struct RunFolder {
    std::string path;
    bool ready = false;

    explicit RunFolder(int64_t paddedMiB) {
        const fs::path dist = fs::path(PELMO_BINARY_DIR) / "dist";
        char scratch[] = "/tmp/pelmo_library_swap_bench_XXXXXX";
        std::error_code ec;
        if (!fs::exists(dist / "Ombrisk" / "Ombrisk.dll", ec) || !mkdtemp(scratch)) return;
        path = scratch;
        fs::copy(dist / "Ombrisk", fs::path(path) / "Ombrisk", fs::copy_options::recursive, ec);
        const fs::path library = fs::path(path) / "Ombrisk" / "Ombrisk.dll";
        const auto bytes = static_cast<uintmax_t>(paddedMiB) << 20;
        if (!ec && paddedMiB > 0 && fs::file_size(library, ec) < bytes) fs::resize_file(library, bytes, ec);
        ready = !ec && chdir(path.c_str()) == 0;
        ombinding::setExecutableFolderForTesting(path + "/");
    }
    ~RunFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void BM_UnloadAndLoadTheLibrary(benchmark::State& state) {
    RunFolder folder(state.range(0));
    if (!folder.ready) {
        state.SkipWithError("the run folder (dist/Ombrisk) of this build is missing");
        return;
    }
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
    if (OM_Initialize(4101, "Pelmo Glorpers", 1, 9.99f, 0) != 0 ||
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight) != 0) {
        state.SkipWithError("the storefront library did not bind");
        return;
    }
    // The frames as the game draws them: a whole one, then the changes.
    const auto draw = [&frame](uint16_t type) {
        OM_DrawNextFrameIntoBuffer(frame.data(), kWidth * 4, OM_BUFFER_MODE_32BIT, type);
        OM_GetNumberOfRectsToUpdate();
    };
    draw(OM_DRAW_TYPE_FULL);
    draw(OM_DRAW_TYPE_MINIMAL);
    PhaseTimer timer;
    int64_t runs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        timer.next(0);
        OM_ShutDown();
        timer.next(1);
        const bool bound = LinkStorefrontDLL(4101, "Pelmo Glorpers", 1, 9.99f, 0) == 0;
        timer.next(2);
        const bool entered = bound && OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight) == 0;
        timer.next(3);
        if (entered) draw(OM_DRAW_TYPE_FULL);
        timer.next(-1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (entered) draw(OM_DRAW_TYPE_MINIMAL);
        if (!entered) {
            state.SkipWithError("the storefront library did not bind again");
            break;
        }
        ++runs;
    }
    OM_ShutDown();
    for (int i = 0; i < kPhaseCount && runs > 0; ++i)
        state.counters[std::string(kPhases[i]) + "_ms"] = timer.total(i) / static_cast<double>(runs);
}
BENCHMARK(BM_UnloadAndLoadTheLibrary)->Arg(0)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
