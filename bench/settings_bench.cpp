// Reading a settings file of many lines (each a key of its own) into a store: the time should grow
// with the line count, not with its square.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
