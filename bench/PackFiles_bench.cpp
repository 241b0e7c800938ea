// Reading 1,000 small files from a mounted pack against the same files on disk through fopen, and
// the library's line reader over a 1 MB text against std::getline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/pack/CPackWriter.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {

constexpr int kFiles = 1000;
const char* const kFolder = "pack_bench_data";

std::string FileName(int i) { return "small/file" + std::to_string(i) + ".txt"; }
std::string FileBody(int i) { return "contents of file " + std::to_string(i) + std::string(200, 'x'); }

// Builds the folder, the pack and the text once per process.
void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    std::filesystem::create_directories(std::string(kFolder) + "/small");
    const std::string pack = std::string(kFolder) + "/bench.zip";
    {
        std::ofstream empty(pack, std::ios::binary);
        const char end[22] = {'P', 'K', 5, 6};
        empty.write(end, sizeof end);
    }
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream(std::string(kFolder) + "/" + FileName(i), std::ios::binary) << FileBody(i);
        CPackWriter* writer = OpenPackWriter(pack.c_str(), FileName(i).c_str());
        const std::string body = FileBody(i);
        writer->Write(body.data(), static_cast<uint32_t>(body.size()));
        delete writer;
    }
    CPackDirectory::Instance().AddPack(pack.c_str(), true, 0, "/", false, kFileVerbatim);
    std::ofstream text(std::string(kFolder) + "/lines.txt", std::ios::binary);
    for (int line = 0; text.tellp() < (1 << 20); ++line) text << "line number " << line << " of the text\r\n";
}

void BM_ReadFromPack(benchmark::State& state) {
    Prepare();
    PacksEnabled() = true;
    char buffer[512];
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            CFileBuf f;
            if (!f.Open(FileName(i).c_str(), kFileRead | kFilePacksOnly)) state.SkipWithError("missing entry");
            benchmark::DoNotOptimize(f.Read(buffer, sizeof buffer));
        }
    }
    PacksEnabled() = false;
}
BENCHMARK(BM_ReadFromPack);

void BM_ReadFromDiskWithFopen(benchmark::State& state) {
    Prepare();
    char buffer[512];
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            FILE* f = std::fopen((std::string(kFolder) + "/" + FileName(i)).c_str(), "rb");
            if (!f) state.SkipWithError("missing file");
            benchmark::DoNotOptimize(std::fread(buffer, 1, sizeof buffer, f));
            std::fclose(f);
        }
    }
}
BENCHMARK(BM_ReadFromDiskWithFopen);

void BM_LineReader(benchmark::State& state) {
    Prepare();
    const std::string path = std::string(kFolder) + "/lines.txt";
    for (auto _ : state) {
        CFileBuf f;
        if (!f.Open(path.c_str(), kFileRead | kFileVerbatim)) state.SkipWithError("missing text");
        CRefString line;
        uint32_t count = 0;
        while (f.ReadLine(line)) ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_LineReader);

void BM_StdGetline(benchmark::State& state) {
    Prepare();
    const std::string path = std::string(kFolder) + "/lines.txt";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        uint32_t count = 0;
        while (std::getline(in, line)) ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_StdGetline);

}  // namespace

BENCHMARK_MAIN();
