// The memory stream: grows by half its capacity so that byte-by-byte appends stay linear.
#include "storefront/core/files/CMemoryStream.h"

#include <cstdlib>
#include <cstring>

#include "storefront/core/text/CRefString.h"

// A non-null block is taken as owned, so Close and Reserve later free it with free().
CMemoryStream::CMemoryStream(uint8_t* block, uint32_t size)
    : m_size(size), m_capacity(size), m_data(block), m_ownsBlock(block ? 1 : 0) {}

CMemoryStream::~CMemoryStream() { CMemoryStream::Close(); }

// Growth is capacity plus half, at least four more, at least n, at most UINT32_MAX; e.g. capacity
// 10 asking 11 gets 15, capacity 4 gets 8 (6 is under 4 + 4), capacity 10 asking 100 gets 100.
void CMemoryStream::Reserve(uint32_t n) {
    if (n <= m_capacity) return;
    uint64_t grown = static_cast<uint64_t>(m_capacity) + m_capacity / 2;
    if (grown < static_cast<uint64_t>(m_capacity) + 4) grown = static_cast<uint64_t>(m_capacity) + 4;
    if (grown < n) grown = n;
    if (grown > UINT32_MAX) grown = UINT32_MAX;
    auto* block = static_cast<uint8_t*>(std::malloc(grown));
    if (!block) std::abort();  // the heap running dry is not a condition the library survives
    // Only the m_size valid bytes move; a block not owned is left to its owner, and the new one is
    // owned from here on.
    if (m_data && m_size) std::memcpy(block, m_data, m_size);
    if (m_data && m_ownsBlock) std::free(m_data);
    m_data = block;
    m_capacity = static_cast<uint32_t>(grown);
    m_ownsBlock = 1;
}

uint32_t CMemoryStream::Write(const void* buffer, uint32_t n) {
    if (n == 0) return 0;
    const uint64_t end = static_cast<uint64_t>(m_position) + n;
    // A write that would carry the position past UINT32_MAX writes nothing and answers 0.
    if (end > UINT32_MAX) return 0;
    // e.g. position 10, size 4, n 3: Reserve(13), bytes 4 to 9 zeroed, size 13, then the three
    // bytes land at 10.
    if (end > m_size) {
        Reserve(static_cast<uint32_t>(end));
        // A position placed past the end by a seek leaves a gap; it reads as zeros.
        if (m_position > m_size) std::memset(m_data + m_size, 0, m_position - m_size);
        m_size = static_cast<uint32_t>(end);
    }
    std::memcpy(m_data + m_position, buffer, n);
    m_position += n;
    return n;
}

uint32_t CMemoryStream::Read(void* buffer, uint32_t n) {
    if (m_position >= m_size || n == 0) return 0;
    const uint32_t count = n < m_size - m_position ? n : m_size - m_position;
    std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    return count;
}

bool CMemoryStream::SeekRelative(int32_t n) {
    // No seek is checked against the size; from a position past the end Read answers 0 until a
    // write fills the gap.
    m_position = static_cast<uint32_t>(static_cast<int64_t>(m_position) + n);
    return true;
}

bool CMemoryStream::SeekTo(uint32_t position) {
    m_position = position;
    return true;
}

void CMemoryStream::Close() {
    if (m_data && m_ownsBlock) std::free(m_data);
    m_data = nullptr;
    m_ownsBlock = 0;
    m_position = m_size = m_capacity = 0;
}

uint8_t* CMemoryStream::Skip(uint32_t n) {
    // An address is answered only while the old position lies inside the data.
    uint8_t* at = (m_data && m_position < m_size) ? m_data + m_position : nullptr;
    m_position += n;
    return at;
}

uint8_t* CMemoryStream::DetachData() {
    uint8_t* block = m_data;
    // Cleared before Close so that Close does not free the block handed out; the stream ends with
    // zero size and capacity.
    m_data = nullptr;
    m_ownsBlock = 0;
    Close();
    return block;
}

bool CMemoryStream::ReadLine(CRefString& line) {
    if (m_position >= m_size) return false;
    uint32_t end = m_position;
    while (end < m_size && m_data[end] != '\r' && m_data[end] != '\n') ++end;
    line.Empty();
    if (end > m_position) line.Assign(reinterpret_cast<const char*>(m_data + m_position), end - m_position);
    m_position = end;
    // e.g. "ab\r\ncd" answers "ab" and stops at 4; "a\n\nb" answers "a", an empty line, then "b";
    // an LF then CR ends at the LF, so the CR ends a further, empty line.
    if (m_position < m_size && m_data[m_position] == '\r') ++m_position;
    if (m_position < m_size && m_data[m_position] == '\n') ++m_position;
    return true;
}

void CMemoryStream::CopyFrom(CMemoryStream& other) {
    // Only size and position reset; the block and capacity are kept for Write to reuse or grow.
    m_position = m_size = 0;
    SeekTo(0);
    if (other.m_data) Write(other.m_data, other.m_size);
}

bool CMemoryStream::Equals(const CMemoryStream& other) const {
    // Two streams without a block compare unequal, even when both are empty.
    if (m_size != other.m_size || !m_data || !other.m_data) return false;
    return std::memcmp(m_data, other.m_data, m_size) == 0;
}
