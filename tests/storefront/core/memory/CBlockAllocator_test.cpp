// Pool classes, chunk growth, reuse and heap boundaries of the block allocator.
#include "storefront/core/memory/CBlockAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storefront/core/memory/CPointerArray.h"

namespace {

// The default limit of 500 gives 126 pools: pool 0 for zero bytes, then one class for every four
// bytes up to the limit (500 / 4 = 125). Chunks hold about 4000 bytes, so the per-chunk counts are
// 4000 divided by the item size, rounded down.
TEST(CBlockAllocator, PoolLayoutOfTheDefaultLimit) {
    CBlockAllocator a(CBlockAllocator::kDefaultLimit);
    EXPECT_EQ(a.GetLimit(), 500u);
    EXPECT_EQ(a.GetPoolCount(), 126u);
    // The smallest classes hold a pointer.
    EXPECT_EQ(a.GetPool(0).GetItemSize(), sizeof(void*));
    // Pools 0 and 1 are widened to a pointer, so on a 64-bit build a one-to-four-byte request
    // takes an eight-byte item and shares its size with pool 2.
    EXPECT_EQ(a.GetPool(1).GetItemSize(), sizeof(void*));
    EXPECT_EQ(a.GetPool(2).GetItemSize(), 8u);
    EXPECT_EQ(a.GetPool(3).GetItemSize(), 12u);
    // 4000 / 12 = 333.33, so 333 items per chunk.
    EXPECT_EQ(a.GetPool(3).GetItemsPerChunk(), 333u);
    EXPECT_EQ(a.GetPool(125).GetItemSize(), 500u);
    // 4000 / 500 = 8 items per chunk, which is the figure ItemsAreDistinctAndWritable relies on.
    EXPECT_EQ(a.GetPool(125).GetItemsPerChunk(), 8u);
    EXPECT_EQ(a.GetPool(0).GetChunkCount(), 0u);  // nothing is allocated up front
}

// 13 is rounded up to 16, giving 16 / 4 = 4 classes plus pool 0, so 5 pools.
TEST(CBlockAllocator, LimitIsRoundedUpToFour) {
    CBlockAllocator a(13);
    EXPECT_EQ(a.GetLimit(), 16u);
    EXPECT_EQ(a.GetPoolCount(), 5u);
}

// A request of n bytes goes to pool ceil(n / 4), with 0 going to pool 0. For example, 5 maps to 2,
// 9 to 3, and both 497 and 500 to 125.
TEST(CBlockAllocator, SizeClasses) {
    struct Case {
        const char* name;
        size_t bytes;
        uint32_t pool;
    };
    const Case cases[] = {{"zero", 0, 0}, {"one", 1, 1}, {"three", 3, 1}, {"four", 4, 1}, {"five", 5, 2},
                          {"eight", 8, 2}, {"nine", 9, 3}, {"497", 497, 125}, {"500", 500, 125}};
    for (const Case& c : cases) {
        // A fresh allocator for each case makes the in-use counts start from zero, so a count of 1
        // can only come from this Alloc.
        CBlockAllocator a(500);
        void* p = a.Alloc(c.bytes);
        EXPECT_EQ(a.GetPool(c.pool).GetItemsInUse(), 1u) << c.name;
        // Free is given the same size as Alloc, because the size picks the pool the item goes back
        // to.
        a.Free(p, c.bytes);
        EXPECT_EQ(a.GetPool(c.pool).GetItemsInUse(), 0u) << c.name;
    }
}

TEST(CBlockAllocator, ZeroAndThreeBytesComeFromTheSmallestItems) {
    CBlockAllocator a(500);
    void* zero = a.Alloc(0);
    void* three = a.Alloc(3);
    EXPECT_EQ(a.GetPool(0).GetItemsInUse(), 1u);
    EXPECT_EQ(a.GetPool(1).GetItemsInUse(), 1u);
    a.Free(zero, 0);
    a.Free(three, 3);
    EXPECT_EQ(a.GetPool(0).GetItemsInUse(), 0u);
    EXPECT_EQ(a.GetPool(1).GetItemsInUse(), 0u);
}

// 501 is one past the limit. After the call every pool still has zero total items, which shows no
// chunk was made, yet Free still takes the size.
TEST(CBlockAllocator, AboveTheLimitGoesToTheHeap) {
    CBlockAllocator a(500);
    void* big = a.Alloc(501);
    ASSERT_NE(big, nullptr);
    for (uint32_t i = 0; i < a.GetPoolCount(); ++i) EXPECT_EQ(a.GetPool(i).GetTotalItems(), 0u) << i;
    a.Free(big, 501);
}

// A pool reuses the item it freed most recently first.
TEST(CBlockAllocator, LastFreedIsFirstReused) {
    CBlockAllocator a(500);
    void* first = a.Alloc(40);
    void* second = a.Alloc(40);
    a.Free(first, 40);
    EXPECT_EQ(a.Alloc(40), first);
    a.Free(second, 40);
    // 37 rounds up to 40, which is class 10, the same class as 40, so the item freed just before
    // is handed out again.
    EXPECT_EQ(a.Alloc(37), second);  // same class
    a.Free(first, 40);
    a.Free(second, 40);
}

TEST(CBlockAllocator, GrowsByChunks) {
    CBlockAllocator a(500);
    // The reference stays valid across Alloc calls and reads the pool's live counters.
    const CBlockPool& pool = a.GetPool(1);
    const uint32_t perChunk = pool.GetItemsPerChunk();
    ASSERT_EQ(perChunk, 4000u / sizeof(void*));
    std::vector<void*> live;
    // The first Alloc creates a whole chunk, so the total jumps from 0 to perChunk in one step
    // (500 items on a 64-bit build).
    live.push_back(a.Alloc(4));
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_EQ(pool.GetTotalItems(), perChunk);
    while (live.size() < perChunk) live.push_back(a.Alloc(4));
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    // Allocation number perChunk + 1 cannot fit, so a second chunk is added and the total doubles.
    live.push_back(a.Alloc(4));  // one past a full chunk
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(pool.GetTotalItems(), 2 * perChunk);
    EXPECT_EQ(pool.GetItemsInUse(), perChunk + 1);
    for (void* p : live) a.Free(p, 4);
    EXPECT_EQ(pool.GetItemsInUse(), 0u);
    // Freeing every item returns no chunks to the system.
    EXPECT_EQ(pool.GetChunkCount(), 2u);  // chunks are kept
}

// Twenty 500-byte blocks at 8 per chunk need 8 + 8 + 4, so 3 chunks.
TEST(CBlockAllocator, ItemsAreDistinctAndWritable) {
    CBlockAllocator a(500);
    std::vector<unsigned char*> items;
    for (int i = 0; i < 20; ++i) {
        auto* p = static_cast<unsigned char*>(a.Alloc(500));
        std::memset(p, i, 500);
        items.push_back(p);
    }
    // Each block still holds its own fill byte at the last position, so no two blocks overlap.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(items[i][499], i);
    EXPECT_EQ(a.GetPool(125).GetChunkCount(), 3u);  // 8 items per chunk
    for (auto* p : items) a.Free(p, 500);
}

// Items whose size is a multiple of 16 are 16-byte aligned, and the others are 8-byte aligned. Two
// items are checked per size so that an item past the first in a chunk is covered too.
TEST(CBlockAllocator, ItemsAreAlignedForTheirSize) {
    CBlockAllocator a(500);
    for (size_t n : {8u, 16u, 24u, 32u, 48u}) {
        void* p = a.Alloc(n);
        void* q = a.Alloc(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (n % 16 == 0 ? 16 : 8), 0u) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % (n % 16 == 0 ? 16 : 8), 0u) << n;
        a.Free(p, n);
        a.Free(q, n);
    }
}

// With heap backing, pool 1 gets no items even for a four-byte request.
TEST(CBlockAllocator, HeapBackingServesEveryBlock) {
    CBlockAllocator a(500, CBlockAllocator::Backing::Heap);
    void* p = a.Alloc(4);
    void* q = a.Alloc(0);
    EXPECT_EQ(a.GetPool(1).GetTotalItems(), 0u);
    a.Free(p, 4);
    a.Free(q, 0);
}

TEST(CBlockAllocator, GlobalEntryPoints) {
    void* p = AllocBlock(24);
    ASSERT_NE(p, nullptr);
    FreeBlock(p, 24);
    // Instance returns one object, and the build flag decides which backing it uses.
    EXPECT_EQ(&CBlockAllocator::Instance(), &CBlockAllocator::Instance());
#if defined(OMBRISK_MALLOC_ALLOCATOR) && OMBRISK_MALLOC_ALLOCATOR
    EXPECT_EQ(CBlockAllocator::Instance().GetBacking(), CBlockAllocator::Backing::Heap);
#else
    EXPECT_EQ(CBlockAllocator::Instance().GetBacking(), CBlockAllocator::Backing::Pools);
#endif
}

// Reserve grows to exactly the requested capacity, ignores smaller requests, and keeps the
// pointers already stored. FreeAll sets count, capacity and storage back to zero and null.
TEST(CPointerArray, ReserveGrowsExactlyAndNeverShrinks) {
    CPointerArray arr;
    arr.Reserve(10);
    EXPECT_EQ(arr.m_capacity, 10u);
    int values[3] = {1, 2, 3};
    for (int& v : values) arr.m_items[arr.m_count++] = &v;
    arr.Reserve(5);
    EXPECT_EQ(arr.m_capacity, 10u);
    arr.Reserve(25);
    EXPECT_EQ(arr.m_capacity, 25u);
    ASSERT_EQ(arr.m_count, 3u);
    EXPECT_EQ(arr.m_items[2], &values[2]);
    arr.FreeAll();
    EXPECT_EQ(arr.m_count, 0u);
    EXPECT_EQ(arr.m_capacity, 0u);
    EXPECT_EQ(arr.m_items, nullptr);
}

}  // namespace
