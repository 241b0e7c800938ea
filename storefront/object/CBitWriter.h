// The writing half of the bit-packed coder: bits packed least significant first, whole-byte fields,
// and list items sent as short indices with each item's name on its first use.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class CNamedList;

class CBitWriter {
public:
    CBitWriter() = default;
    CBitWriter(const CBitWriter&) = delete;
    CBitWriter& operator=(const CBitWriter&) = delete;

    // The caller passes values that fit in the width (at most 32 bits).
    void WriteBits(uint32_t value, uint32_t width);
    void WriteBool(bool b) { WriteBits(b ? 1u : 0u, 1); }
    // Byte-level fields start on a fresh byte; the unused bits of a partial byte stay 0.
    void WriteByte(uint8_t value) { WriteBytes(&value, 1); }
    void WriteU32(uint32_t value);
    void WriteBytes(const void* data, uint32_t n);
    // The bytes and the terminating NUL; null writes "".
    void WriteString(const char* text);
    // The index is clamped to the list's count as it was when the list first appeared.
    void WriteListItem(CNamedList& list, int32_t index);

    const uint8_t* GetBytes() const { return m_Bytes.data(); }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_Bytes.size()); }
    uint32_t GetBitLength() const { return GetLength() * 8 - m_FreeBits; }
    // Set when a dictionary entry (a list's count or an item's name) has been sent.
    bool IsDirty() const { return m_Dirty != 0; }
    void ClearDirty() { m_Dirty = 0; }
    // Set when a value could not be coded (its type has no bit-packed form): the message stands
    // for less than its objects and must not be sent.
    void Fail() { m_Failed = true; }
    bool HasFailed() const { return m_Failed; }

private:
    void Append(const void* data, uint32_t n);

    std::vector<uint8_t> m_Bytes;
    uint32_t m_Dirty = 0;
    uint32_t m_FreeBits = 0;  // 0 to 7, in the last byte
    bool m_Failed = false;
    // Per list (by its unique id): one slot per item, all ones until the item's name was sent.
    std::map<int32_t, std::vector<uint32_t>> m_Dictionary;
};

// Sends a value in [0, maxValue] in k or k - 1 bits, k being the bit length of maxValue: the values
// that k - 1 bits cannot tell apart from another value in range get one more bit. Nothing is sent
// for maxValue 0.
void WriteRangeCode(CBitWriter& writer, uint32_t value, uint32_t maxValue);
// An array's element count: the bit 1 when a reference is given and its count is the same, else the
// bit 0 and the count in 32 bits.
void WriteArrayCount(CBitWriter& writer, uint32_t count, bool hasReference, uint32_t referenceCount);
