// List box speed: sorting 10,000 rows against std::sort on keys taken out beforehand, and drawing
// a list of 100 rows into a 16-bit frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "storefront/graphics/CFrame.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJListBox.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// Fonts of fixed metrics whose glyphs are solid blocks, so the measured work is the list's own.
class BlockGraphics : public ToolkitGraphics {
public:
    // Every font reports the same heights and point size, so each row of the list measures alike
    // whatever font it asks about.
    int32_t FontHeight(const CFont*) override { return 15; }
    int32_t LineHeight(const CFont*) override { return 15; }
    int32_t GlyphHeight(const CFont*) override { return 15; }
    int32_t FontPointSize(const CFont*) override { return 12; }
    int32_t TextWidth(const CFont*, const CRefString& text, int32_t n) override
    {
        // A negative n means the whole string, otherwise n is clipped to the string's length; each
        // character is 6 pixels wide, so "Game 0004430" (12 characters) measures 72.
        const uint32_t count = n < 0 ? text.Length() : std::min<uint32_t>(static_cast<uint32_t>(n), text.Length());
        return static_cast<int32_t>(count) * 6;
    }
    void DrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                  int32_t) override
    {
        CColour ink(230, 230, 230, 255);
        // Each string is drawn as one solid block as wide as TextWidth gives and 15 pixels tall;
        // the final argument is ignored.
        target.FillRect(Rect{x, y, x + TextWidth(font, text, -1), y + 15}, ink);
    }
    // No wrapping is done: the text comes back as given, one line of 15 pixels.
    CRefString WrapText(const CFont*, const CRefString& text, int32_t) override { return text; }
    int32_t WrappedHeight(const CFont*, const CRefString&, const TextLayout&) override { return 15; }
    int32_t WrappedWidth(const CFont* f, const CRefString& t, const TextLayout&) override { return TextWidth(f, t, -1); }
    int32_t DrawWrappedText(const CFont*, CFrameInterface&, int32_t, int32_t, const CRefString&,
                            const TextLayout&) override
    {
        // Draws nothing and returns 1.
        return 1;
    }
    // Sequence, library and skin lookups all answer zero or null, and the two tiling calls draw
    // nothing.
    uint32_t SequenceFrameCount(const CSequence*) override { return 0; }
    float SequenceFramesPerSecond(const CSequence*) override { return 0.0f; }
    CFrameInterface* SequenceFrame(const CSequence*, uint32_t) override { return nullptr; }
    ConverterRegistry* SequenceRegistry(const CSequence*) override { return nullptr; }
    Rect SequenceBounds(const CSequence*) override { return Rect{}; }
    CFrameInterface* LibraryFrame(CFrameLibrary*, const char*) override { return nullptr; }
    CFrameInterface* SkinFrame(int32_t) override { return nullptr; }
    CFont* SkinFont(int32_t) override { return nullptr; }
    void TileTexture(CFrameInterface&, const CFrameInterface*, const Rect&, const Rect&) override {}
    void TileBorder(CFrameInterface&, const CFrameInterface*, const Rect&, const Rect&) override {}
};

// Rows named by a scrambled number, so the sort has work to do.
class ScrambledSource : public CItemTreeSource {
public:
    explicit ScrambledSource(int32_t count) : m_count(count) {}
    // The root is handle -1 and every handle's parent is the root, so the list is flat.
    ItemHandle GetRoot() const override { return -1; }
    ItemHandle GetParent(ItemHandle) const override { return -1; }
    void GetText(CRefString& out, ItemHandle h) const override
    {
        // The handle is multiplied in 64 bits and reduced modulo 10000019, then printed at least 7
        // digits wide with zeros in front: handle 0 gives "Game 0000000", handle 1 gives
        // 2654435761 % 10000019 = 4430726, "Game 4430726".
        out.Format("Game %07u", static_cast<unsigned>((static_cast<uint64_t>(h) * 2654435761u) % 10000019u));
    }
    // Only the root has children, m_count of them; every row is a leaf.
    uint32_t GetChildCount(ItemHandle h) const override { return h == -1 ? static_cast<uint32_t>(m_count) : 0; }
    // Child j is handle j, so the rows are handles 0 to m_count - 1 whatever parent is asked.
    ItemHandle GetChild(ItemHandle, uint32_t j) const override { return static_cast<ItemHandle>(j); }

private:
    int32_t m_count;
};

// One shared instance, installed by the benchmarks that measure or draw text and removed when they
// finish.
BlockGraphics g_graphics;
// Any non-null font: the block graphics answer the same for every font.
int g_fontTag = 0;
// BlockGraphics never reads through the font, so any non-null pointer will do.
CFont* BlockFont() { return reinterpret_cast<CFont*>(&g_fontTag); }

void BM_ListSort10000(benchmark::State& state)
{
    // The graphics and default font are set before the list is built; the graphics are cleared
    // again at the end.
    SetToolkitGraphics(&g_graphics);
    SetDefaultWindowFont(BlockFont());
    ScrambledSource source(10000);
    // Built with no parent and no source; the source is attached inside the timed loop.
    CJListBox list(nullptr, static_cast<CItemTreeSource*>(nullptr), nullptr, 50, 1);
    for (auto _ : state) {
        // The same 10,000-row source is attached on every iteration, so each iteration repeats the
        // list's whole setup of its rows, including the sort.
        list.SetItemSource(&source, nullptr, false);
        // Reading the row count keeps the call's result live.
        benchmark::DoNotOptimize(list.GetRowCount());
    }
    SetToolkitGraphics(nullptr);
}
BENCHMARK(BM_ListSort10000)->Unit(benchmark::kMillisecond);

void BM_StdSortOfExtractedKeys10000(benchmark::State& state)
{
    ScrambledSource source(10000);
    std::vector<CRefString> keys(10000);
    for (auto _ : state) {
        // The keys are rebuilt with the clock paused, because the previous iteration left them
        // sorted; only the sort is timed.
        state.PauseTiming();
        for (int32_t i = 0; i < 10000; ++i)
            source.GetText(keys[static_cast<size_t>(i)], i);
        state.ResumeTiming();
        // The same case-blind ordering the list uses, so both benchmarks sort the same 10,000
        // strings the same way.
        std::sort(keys.begin(), keys.end(),
                  [](const CRefString& a, const CRefString& b) { return a.CompareNoCase(b) < 0; });
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_StdSortOfExtractedKeys10000)->Unit(benchmark::kMillisecond);

void BM_ListFrame100Rows(benchmark::State& state)
{
    SetToolkitGraphics(&g_graphics);
    CFrame surface;
    // 640 x 2400 at 16 bits: 100 rows of 15 pixels take 1500 of the 2400 lines, so every row lands
    // on the surface.
    surface.Create(640, 2400, 16);
    auto screen = std::make_unique<CScreenWindow>(&surface, BlockFont());
    ScrambledSource source(100);
    auto* list = new CJListBox(screen.get(), &source, nullptr, 100, 1);
    // All 100 rows are made visible, so each frame draws every row.
    list->SetVisibleRows(100);
    screen->AddChild(list, 0, nullptr, 0, 0, 1);
    for (auto _ : state) {
        // ClobberMemory makes the surface's writes count as done before the next frame.
        screen->DrawScreen();
        benchmark::ClobberMemory();
    }
    // The screen, and whatever it holds, is destroyed while the block graphics are still
    // installed; only then are they removed.
    screen.reset();
    SetToolkitGraphics(nullptr);
}
BENCHMARK(BM_ListFrame100Rows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
