// Bit packing, whole-byte fields and list dictionaries of the bit-packed coder's writer.
#include "storefront/object/CBitWriter.h"

#include <algorithm>
#include <cstring>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/os/NumericRoutines.h"

// Example: with 3 free bits, writing 0b10110 in 5 bits ORs 0b110 into the top 3 bits of the last
// byte. It then pushes a byte holding 0b10, which leaves 6 free bits.
void CBitWriter::WriteBits(uint32_t value, uint32_t width) {
    if (width > 32) width = 32;
    // A width of 32 is not masked, since shifting by 32 is undefined.
    if (width < 32) value &= (1u << width) - 1u;
    if (m_FreeBits && width) {
        const uint32_t k = std::min(m_FreeBits, width);
        const uint32_t low = value & ((1u << k) - 1u);
        m_Bytes.back() = static_cast<uint8_t>(m_Bytes.back() | (low << (8 - m_FreeBits)));
        m_FreeBits -= k;
        value = k < 32 ? value >> k : 0;
        width -= k;
    }
    while (width >= 8) {
        m_Bytes.push_back(static_cast<uint8_t>(value));
        value >>= 8;
        width -= 8;
    }
    if (width) {
        m_Bytes.push_back(static_cast<uint8_t>(value));
        m_FreeBits = 8 - width;
    }
}

// Capacity at least doubles when it grows, so repeated small appends stay cheap. Zeroing the free
// bits makes the next bit field start on a new byte.
void CBitWriter::Append(const void* data, uint32_t n) {
    if (m_Bytes.capacity() < m_Bytes.size() + n)
        m_Bytes.reserve(std::max<size_t>(m_Bytes.size() + n, m_Bytes.capacity() * 2));
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), p, p + n);
    m_FreeBits = 0;
}

void CBitWriter::WriteBytes(const void* data, uint32_t n) {
    // Even an empty field aligns the next bits to a byte, as the reader's ReadBytes does.
    if (n) Append(data, n);
    else m_FreeBits = 0;
}

void CBitWriter::WriteU32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Append(bytes, 4);
}

void CBitWriter::WriteString(const char* text) {
    if (!text) text = "";
    Append(text, static_cast<uint32_t>(std::strlen(text)) + 1);
}

// The count is sent only on a list's first use, and each item's name only on that item's first
// use. After that, the item is the range code alone. A negative index is sent as 0.
void CBitWriter::WriteListItem(CNamedList& list, int32_t index) {
    auto found = m_Dictionary.find(list.GetUniqueId());
    if (found == m_Dictionary.end()) {
        const uint32_t count = list.GetCount();
        WriteU32(count);
        found = m_Dictionary.emplace(list.GetUniqueId(), std::vector<uint32_t>(count, 0xFFFFFFFFu)).first;
        m_Dirty = 1;
    }
    std::vector<uint32_t>& slots = found->second;
    if (slots.empty()) return;
    const uint32_t m = static_cast<uint32_t>(slots.size() - 1);
    const uint32_t at = index < 0 ? 0u : std::min(static_cast<uint32_t>(index), m);
    WriteRangeCode(*this, at, m);
    if (slots[at] == 0xFFFFFFFFu) {
        // The list may have shrunk since its count was sent, in which case an empty name goes
        // instead.
        WriteString(at < list.GetCount() ? list.GetItemName(at) : "");
        slots[at] = 0;
        m_Dirty = 1;
    }
}

void WriteRangeCode(CBitWriter& writer, uint32_t value, uint32_t maxValue) {
    if (maxValue == 0) return;
    const uint32_t k = BitLength(maxValue);
    if (static_cast<uint64_t>(maxValue) + 1 == (uint64_t{1} << k)) {
        writer.WriteBits(value, k);
        return;
    }
    const uint32_t half = 1u << (k - 1);
    writer.WriteBits(value & (half - 1), k - 1);
    // Example with maxValue 5 (half 4): 2 and 3 cannot be confused with any other value in range,
    // so they need no extra bit. 0, 1, 4 and 5 get a bit telling whether the value is at least 4.
    if (value <= half - 1 && value >= maxValue + 1 - half) return;
    writer.WriteBool(value > half - 1);
}

void WriteArrayCount(CBitWriter& writer, uint32_t count, bool hasReference, uint32_t referenceCount) {
    const bool sameCount = hasReference && count == referenceCount;
    writer.WriteBool(sameCount);
    if (!sameCount) writer.WriteBits(count, 32);
}
