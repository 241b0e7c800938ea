// Mixed-size churn: a ring of live blocks where each step frees the oldest block and allocates one
// of a new size, mostly small (the pool classes) with a few above the pool limit. The same size
// sequence runs through the block allocator, the C heap and a standard pool resource.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <vector>

#include "storefront/core/memory/CBlockAllocator.h"

namespace {

constexpr size_t kLive = 4096;
constexpr size_t kSteps = 1 << 16;

// Deterministic sizes: 15 in 16 from 1 to 500 bytes, the rest from 501 to 2000.
std::vector<uint32_t> MakeSizes() {
    std::vector<uint32_t> sizes(kSteps);
    uint32_t seed = 12345;
    for (uint32_t& s : sizes) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = (seed >> 16) & 0x7FFF;
        s = (r & 15) == 0 ? 501 + r % 1500 : 1 + r % 500;
    }
    return sizes;
}

const std::vector<uint32_t>& Sizes() {
    static const std::vector<uint32_t> sizes = MakeSizes();
    return sizes;
}

template <typename Alloc, typename Free>
void Churn(benchmark::State& state, Alloc alloc, Free release) {
    const std::vector<uint32_t>& sizes = Sizes();
    std::vector<void*> ring(kLive, nullptr);
    std::vector<uint32_t> ringSize(kLive, 0);
    for (auto _ : state) {
        for (size_t i = 0; i < kSteps; ++i) {
            const size_t slot = i % kLive;
            if (ring[slot]) release(ring[slot], ringSize[slot]);
            ringSize[slot] = sizes[i];
            ring[slot] = alloc(sizes[i]);
            static_cast<unsigned char*>(ring[slot])[0] = static_cast<unsigned char>(i);
        }
        benchmark::ClobberMemory();
    }
    for (size_t slot = 0; slot < kLive; ++slot)
        if (ring[slot]) release(ring[slot], ringSize[slot]);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSteps));
}

void BM_BlockAllocatorPools(benchmark::State& state) {
    CBlockAllocator pools(CBlockAllocator::kDefaultLimit, CBlockAllocator::Backing::Pools);
    Churn(
        state, [&](size_t n) { return pools.Alloc(n); }, [&](void* p, size_t n) { pools.Free(p, n); });
}

void BM_MallocFree(benchmark::State& state) {
    Churn(
        state, [](size_t n) { return std::malloc(n); }, [](void* p, size_t) { std::free(p); });
}

void BM_PmrUnsynchronizedPool(benchmark::State& state) {
    std::pmr::unsynchronized_pool_resource pool;
    Churn(
        state, [&](size_t n) { return pool.allocate(n); }, [&](void* p, size_t n) { pool.deallocate(p, n); });
}

}  // namespace

BENCHMARK(BM_BlockAllocatorPools);
BENCHMARK(BM_MallocFree);
BENCHMARK(BM_PmrUnsynchronizedPool);

BENCHMARK_MAIN();
