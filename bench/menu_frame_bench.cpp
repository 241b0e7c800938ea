// One frame of the catalogue session: the desktop's tick, the drawing of the page into the 16-bit
// surface and the copy into a 1024 x 768 32-bit game buffer, whole (the game's draw type) against
// minimal frames where only the mouse moves.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// The small data set of the front end's tests, laid into a scratch library folder.
class CatalogueSession {
public:
    CatalogueSession()
        : folder_(fs::temp_directory_path() / ("menu_frame_bench_" + std::to_string(::getpid())), PELMO_MENU_FIXTURE,
                  PELMO_TEXT_FACE) {
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight);
        buffer_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        Draw(0);
    }
    ~CatalogueSession() { ReleaseMenuSession(); }
    void Draw(uint16_t drawType) {
        DrawMenuFrame(buffer_.data(), kWidth * 4, OM_BUFFER_MODE_32BIT, drawType, true, false);
    }
    size_t UpdatedArea() const {
        size_t area = 0;
        if (const std::vector<RECT>* rects = MenuSurface::Instance().GetUpdateRects())
            for (const RECT& r : *rects) area += static_cast<size_t>(r.right - r.left) * (r.bottom - r.top);
        return area;
    }

private:
    MenuLibraryFolder folder_;
    std::vector<uint32_t> buffer_;
};

CatalogueSession& Session() {
    static CatalogueSession session;
    return session;
}

void BM_CatalogueFullFrame(benchmark::State& state) {
    CatalogueSession& session = Session();
    for (auto _ : state) session.Draw(0);
    state.counters["updated_pixels"] = static_cast<double>(session.UpdatedArea());
}
BENCHMARK(BM_CatalogueFullFrame)->Unit(benchmark::kMillisecond);

// The mouse moves over the page each frame; only what changed is copied.
void BM_CatalogueMinimalFrameMouseMoving(benchmark::State& state) {
    CatalogueSession& session = Session();
    int32_t step = 0;
    size_t area = 0;
    for (auto _ : state) {
        CMouseState::Instance().SetPosition(300 + (step % 200), 400 + (step % 100));
        ++step;
        session.Draw(1);
        area += session.UpdatedArea();
    }
    state.counters["updated_pixels"] =
        benchmark::Counter(static_cast<double>(area), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CatalogueMinimalFrameMouseMoving)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
