// The catalogue's first page and its page change on the data set the build ships: each iteration
// starts the library's state afresh in a scratch copy of the run folder's library data, as a fresh
// game does, then times the click on "More Games" to the first frame in the game's 32-bit buffer,
// and the click on "Browse All Games" to the frame that shows the game list. Counters give the
// milliseconds of each phase; the tear-down is not timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/PhaseTimer.h"
#include "api/OmbriskApi.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game's window at its default display size.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Phases of the first page, then of the page change.
constexpr const char* kPhases[] = {"setup", "fonts", "forms", "first_draw", "switch", "switch_draw"};
constexpr int kPhaseCount = static_cast<int>(sizeof kPhases / sizeof kPhases[0]);

using PhaseTimer = ::PhaseTimer<kPhaseCount>;

// The data a visit starts from: the generated set as shipped, or a copy of it that one visit has
// already filled with the compiled frames the library keeps under "Cache" (a game started again).
struct DataSource {
    fs::path folder;
    bool warm = false;
};

MenuLibraryFolder::Dressing Dress(const fs::path& source) { return MenuLibraryFolder::AsShipped(source); }

fs::path ScratchFolder(const char* what) {
    return fs::temp_directory_path() / ("catalogue_open_bench_" + std::string(what) + std::to_string(::getpid()));
}

struct Timings {
    double open = 0;
    double change = 0;
};

// Copies a folder with the times of its files.
void CopyWithTimes(const fs::path& from, const fs::path& to) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    fs::copy(from, to, fs::copy_options::recursive, ignored);
    Dress(from)(to);
}

// One visit: a fresh library state over a fresh copy of the data, the session opened and drawn,
// the game list asked for and drawn. `keep`, when given, receives the folder as the visit left it.
bool VisitOnce(const fs::path& data, PhaseTimer& timer, std::vector<uint32_t>& buffer, Timings& out,
               const fs::path* keep = nullptr) {
    MenuLibraryFolder folder(ScratchFolder("visit"), data, PELMO_TEXT_FACE, Dress(data));
    const Clock::time_point click = Clock::now();
    timer.next(0);
    PrepareMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight);
    timer.next(1);
    LoadMenuFonts();
    timer.next(2);
    OpenMenuSessionWindow(OM_MENU_TYPE_REFERRAL);
    timer.next(3);
    DrawMenuFrame(buffer.data(), kWidth * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL, true, false);
    timer.next(-1);
    const Clock::time_point firstFrame = Clock::now();
    CFormWindow* window = GetFormWindow();
    if (window == nullptr) return false;
    const Clock::time_point browse = Clock::now();
    timer.next(4);
    window->SwitchToPage("Game List");
    timer.next(5);
    DrawMenuFrame(buffer.data(), kWidth * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_MINIMAL, true, false);
    timer.next(-1);
    const Clock::time_point listFrame = Clock::now();
    out.open = std::chrono::duration<double>(firstFrame - click).count();
    out.change = std::chrono::duration<double>(listFrame - browse).count();
    const bool onList = window->GetCurrentPage() != nullptr &&
                        std::string(window->GetCurrentPage()->GetControlName().c_str()) == "Game List";
    ReleaseMenuSession();
    if (keep != nullptr) CopyWithTimes(fs::current_path(), *keep);
    return onList;
}

// Argument 0: a fresh installation (the shipped data set); 1: a game started again, whose library
// folder holds what one visit compiled.
// The used folder is made by the first visit that asks for it and goes when the program ends.
struct UsedFolder {
    fs::path folder = ScratchFolder("used");
    explicit UsedFolder(const fs::path& cold) {
        PhaseTimer timer;
        std::vector<uint32_t> buffer(static_cast<size_t>(kWidth) * kHeight, 0);
        Timings t;
        (void)VisitOnce(cold, timer, buffer, t, &folder);
    }
    ~UsedFolder() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const fs::path& Source(int64_t warm) {
    static const fs::path cold = PELMO_LIBRARY_DATA;
    if (warm == 0) return cold;
    static const UsedFolder used(cold);
    return used.folder;
}

void Report(benchmark::State& state, const PhaseTimer& timer, int64_t runs, int first, int last) {
    for (int i = first; i <= last; ++i) state.counters[std::string(kPhases[i]) + "_ms"] = timer.total(i) / runs;
}

// Visits the catalogue once per iteration, timing the part `timed` picks and reporting the phases
// from `first` to `last`.
void RunVisits(benchmark::State& state, double Timings::*timed, int first, int last) {
    const fs::path& data = Source(state.range(0));
    std::vector<uint32_t> buffer(static_cast<size_t>(kWidth) * kHeight, 0);
    PhaseTimer timer;
    int64_t runs = 0;
    for (auto _ : state) {
        Timings t;
        if (!VisitOnce(data, timer, buffer, t)) {
            state.SkipWithError("the catalogue did not reach its game list");
            return;
        }
        state.SetIterationTime(t.*timed);
        ++runs;
    }
    Report(state, timer, runs, first, last);
}

// The click on "More Games" to the first frame of the catalogue in the game's buffer.
void BM_CatalogueFirstPage(benchmark::State& state) { RunVisits(state, &Timings::open, 0, 3); }
BENCHMARK(BM_CatalogueFirstPage)->ArgName("used")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The click on "Browse All Games" (the first visit to the game list) to the frame that shows it.
void BM_CataloguePageChange(benchmark::State& state) { RunVisits(state, &Timings::change, 4, 5); }
BENCHMARK(BM_CataloguePageChange)
    ->ArgName("used")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.1);

}  // namespace

BENCHMARK_MAIN();
