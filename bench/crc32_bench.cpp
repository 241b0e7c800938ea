// The pack entries' CRC-32 against zlib's crc32 on the same bytes in one run: entry sizes from a
// small sprite list to the largest picture.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "engine/files/Crc32.h"

namespace {

// One buffer serves every size. It grows to the largest request and is refilled from seed 1 each
// time, so the first n bytes never change and both CRCs read identical input.
const std::vector<unsigned char>& bytes(size_t size) {
    static std::vector<unsigned char> b;
    if (b.size() < size) {
        b.resize(size);
        uint32_t s = 1;
        for (unsigned char& c : b) {
            s = s * 1103515245u + 12345u;
            c = static_cast<unsigned char>(s >> 16);
        }
    }
    return b;
}

void BM_Crc32Zlib(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const unsigned char* data = bytes(size).data();
    for (auto _ : state) benchmark::DoNotOptimize(::crc32_z(0, data, size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_Crc32Entries(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const unsigned char* data = bytes(size).data();
    // The wide path is allowed first. Where carry-less multiply is missing, the label marks the
    // row as running on the table instead.
    crc::forcePlain(false);
    if (!crc::wideAvailable()) state.SetLabel("no carry-less multiply: zlib's table");
    for (auto _ : state) benchmark::DoNotOptimize(crc::update(0, data, size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// Sizes are 256 bytes, 64 KiB, 1 MiB and 8 MiB. Throughput is bytes per second, from the byte
// count each benchmark sets after its loop.
BENCHMARK(BM_Crc32Zlib)->Arg(256)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(BM_Crc32Entries)->Arg(256)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);

}  // namespace
BENCHMARK_MAIN();
