// Size-classed block allocator: small blocks come from pools of equal-sized items, larger ones from
// the heap. Blocks carry no header, so every free must be told the size that was allocated.
#pragma once

#include <cstddef>
#include <cstdint>

// One pool of equal-sized items, carved from chunks that are never given back.
class CBlockPool {
public:
    CBlockPool() = default;
    ~CBlockPool();  // gives the chunks back (only pools of a destroyed allocator ever are)
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    void Init(uint32_t itemSize);
    void* Alloc();
    void Free(void* item);

    uint32_t GetItemSize() const { return m_itemSize; }
    uint32_t GetItemsPerChunk() const { return m_itemsPerChunk; }
    uint32_t GetTotalItems() const { return m_totalItems; }
    uint32_t GetItemsInUse() const { return m_itemsInUse; }
    uint32_t GetChunkCount() const;

private:
    void AddChunk();

    uint32_t m_itemSize = 0;
    void* m_chunks = nullptr;    // most recent chunk; each chunk's first word links to the previous
    void* m_freeList = nullptr;  // first free item; each free item's first word links to the next
    uint32_t m_itemsPerChunk = 0;
    uint32_t m_totalItems = 0;
    uint32_t m_itemsInUse = 0;
};

class CBlockAllocator {
public:
    // Where blocks come from. Heap sends every block to the general heap so that a sanitizer sees
    // each one (and a free with the wrong size) on its own.
    enum class Backing { Pools, Heap };

    // The largest item and the chunk payload. Items hold at least a pointer, so the smallest
    // classes share one 8-byte item size on 64-bit hosts.
    static constexpr uint32_t kDefaultLimit = 500;
    static constexpr uint32_t kChunkPayload = 4000;
    static constexpr uint32_t kMinItemSize = sizeof(void*);
    // Chunk header: the link word, padded so that the first item is aligned like any heap block.
    static constexpr uint32_t kChunkHeader = alignof(std::max_align_t);

    explicit CBlockAllocator(uint32_t limit, Backing backing = Backing::Pools);
    ~CBlockAllocator();
    CBlockAllocator(const CBlockAllocator&) = delete;
    CBlockAllocator& operator=(const CBlockAllocator&) = delete;

    // The process-wide allocator (limit 500), made before the library's other static objects and
    // destroyed after them. Its backing is Heap when the library is built with OMBRISK_MALLOC_ALLOCATOR.
    static CBlockAllocator& Instance();

    void* Alloc(size_t n);
    void Free(void* block, size_t n);

    uint32_t GetLimit() const { return m_limit; }
    uint32_t GetPoolCount() const { return m_poolCount; }
    Backing GetBacking() const { return m_backing; }
    // The pool that serves n bytes ((n + 3) / 4); only meaningful for n up to the limit.
    static uint32_t PoolIndexFor(size_t n) { return static_cast<uint32_t>((n + 3) / 4); }
    const CBlockPool& GetPool(uint32_t index) const { return m_pools[index]; }

private:
    uint32_t m_limit;
    uint32_t m_poolCount;
    CBlockPool* m_pools;
    Backing m_backing;
};

void* AllocBlock(size_t n);
void FreeBlock(void* block, size_t n);
