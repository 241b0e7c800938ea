// Reading a settings file of many lines (each a key of its own) into a store: the time should grow
// with the line count, not with its square; a file of short keys just under the size limit reads in
// well under 50 ms, and the store's memory grows with the file's bytes, not with a fixed text size
// per line (the figure "peak_rss_MiB" is the process's peak after the reads). The exit's save of
// such a store, unchanged, is measured too.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "engine/settings/ConfigStore.h"

namespace {

std::string WriteSettings(int lines) {
    const std::string path = "settings_bench_" + std::to_string(lines) + ".cfg";
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (int i = 0; f && i < lines; ++i) std::fprintf(f, "key%d=%d\n", i, i * 3);
    if (f) std::fclose(f);
    return path;
}

void BM_LoadSettings(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string path = WriteSettings(lines);
    for (auto _ : state) {
        ConfigStore store;
        store.load(path.c_str());
        benchmark::DoNotOptimize(store.count());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadSettings)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Short keys up to the limit: "k<n>=1" lines, the most entries a file the reader takes whole can hold
// short of single-letter keys.
std::string WriteSettingsAtTheLimit(const std::string& path) {
    std::string text;
    for (int i = 0;; ++i) {
        const std::string line = "k" + std::to_string(i) + "=1\n";
        if (text.size() + line.size() > ConfigStore::kMaxFileBytes) break;
        text += line;
    }
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return text;
}

void BM_LoadSettingsAtTheLimit(benchmark::State& state) {
    const std::string path = "settings_bench_limit.cfg";
    const std::string text = WriteSettingsAtTheLimit(path);
    int entries = 0;
    for (auto _ : state) {
        ConfigStore store;
        store.setDefaultSave(true);
        store.load(path.c_str());
        entries = store.count();
        benchmark::DoNotOptimize(entries);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["entries"] = entries;
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadSettingsAtTheLimit)->Unit(benchmark::kMillisecond);

// The exit's save of such a store when nothing changed: the text made, and the file found to hold
// it already (so it is not written). A stop signal after the read waits for this.
void BM_SaveUnchangedSettingsAtTheLimit(benchmark::State& state) {
    const std::string path = "settings_bench_limit_save.cfg";
    WriteSettingsAtTheLimit(path);
    ConfigStore store;
    store.setDefaultSave(true);
    store.load(path.c_str());
    bool saved = false;
    for (auto _ : state) saved = ConfigStore::writeText(path.c_str(), store.savedText());
    if (!saved) state.SkipWithError("the save failed");
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveUnchangedSettingsAtTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
