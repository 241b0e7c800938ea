// Pools are singly linked free lists threaded through the free items themselves; chunks are linked
// through their first word. Links are read and written with memcpy because items of 12, 20, ...
// bytes are only 4-byte aligned.
#include "storefront/core/memory/CBlockAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

void* LoadLink(const void* at) {
    void* p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

void StoreLink(void* at, void* link) { std::memcpy(at, &link, sizeof link); }

#if defined(OMBRISK_MALLOC_ALLOCATOR) && OMBRISK_MALLOC_ALLOCATOR
constexpr CBlockAllocator::Backing kInstanceBacking = CBlockAllocator::Backing::Heap;
#else
constexpr CBlockAllocator::Backing kInstanceBacking = CBlockAllocator::Backing::Pools;
#endif

}  // namespace

void CBlockPool::Init(uint32_t itemSize) {
    m_itemSize = itemSize < CBlockAllocator::kMinItemSize ? CBlockAllocator::kMinItemSize : itemSize;
    m_itemsPerChunk = CBlockAllocator::kChunkPayload / m_itemSize;
}

CBlockPool::~CBlockPool() {
    while (m_chunks) {
        void* previous = LoadLink(m_chunks);
        std::free(m_chunks);
        m_chunks = previous;
    }
}

uint32_t CBlockPool::GetChunkCount() const {
    uint32_t n = 0;
    for (void* c = m_chunks; c; c = LoadLink(c)) ++n;
    return n;
}

void CBlockPool::AddChunk() {
    const size_t bytes = static_cast<size_t>(m_itemsPerChunk) * m_itemSize + CBlockAllocator::kChunkHeader;
    auto* chunk = static_cast<unsigned char*>(std::malloc(bytes));
    if (!chunk) std::abort();  // the library has no way to go on without memory
    StoreLink(chunk, m_chunks);
    m_chunks = chunk;
    unsigned char* item = chunk + CBlockAllocator::kChunkHeader;
    for (uint32_t i = 0; i + 1 < m_itemsPerChunk; ++i, item += m_itemSize) StoreLink(item, item + m_itemSize);
    StoreLink(item, nullptr);
    m_freeList = chunk + CBlockAllocator::kChunkHeader;
    m_totalItems += m_itemsPerChunk;
}

void* CBlockPool::Alloc() {
    if (!m_freeList) AddChunk();
    void* item = m_freeList;
    m_freeList = LoadLink(item);
    ++m_itemsInUse;
    return item;
}

void CBlockPool::Free(void* item) {
    --m_itemsInUse;
    StoreLink(item, m_freeList);
    m_freeList = item;
}

CBlockAllocator::CBlockAllocator(uint32_t limit, Backing backing)
    : m_limit((limit + 3) / 4 * 4), m_poolCount(m_limit / 4 + 1), m_pools(new CBlockPool[m_poolCount]),
      m_backing(backing) {
    for (uint32_t i = 0; i < m_poolCount; ++i) m_pools[i].Init(i * 4);
}

CBlockAllocator::~CBlockAllocator() {
    // The chunks go with the pools; a block handed back later has nowhere to return to.
    delete[] m_pools;
    m_pools = nullptr;
}

namespace {

// Built before every other static object of the library (the highest priority there is), so it is
// destroyed after all of them: static strings give their blocks back as their destructors run, and
// the library frees its pools when it is unloaded instead of leaving them behind in the host.
CBlockAllocator g_instance __attribute__((init_priority(101)))(CBlockAllocator::kDefaultLimit, kInstanceBacking);

}  // namespace

CBlockAllocator& CBlockAllocator::Instance() { return g_instance; }

void* CBlockAllocator::Alloc(size_t n) {
    if (m_backing == Backing::Heap) return ::operator new(n == 0 ? 1 : n);
    if (n <= m_limit && m_pools) return m_pools[PoolIndexFor(n)].Alloc();
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) std::abort();
    return p;
}

void CBlockAllocator::Free(void* block, size_t n) {
    if (!block) return;
    if (m_backing == Backing::Heap) {
        // The sized form lets the sanitizer catch a free that names the wrong size.
        ::operator delete(block, n == 0 ? 1 : n);
        return;
    }
    if (n > m_limit)
        std::free(block);
    else if (m_pools)
        m_pools[PoolIndexFor(n)].Free(block);
    // Otherwise the allocator is gone and so is the chunk the block came from.
}

void* AllocBlock(size_t n) { return CBlockAllocator::Instance().Alloc(n); }

void FreeBlock(void* block, size_t n) { CBlockAllocator::Instance().Free(block, n); }
