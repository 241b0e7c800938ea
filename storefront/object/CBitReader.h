// The reading half of the bit-packed coder. Bytes come from another computer, so nothing read
// decides an allocation beyond a cap, and a fault fails the message instead of ending the process:
// the reader keeps the first failure, and the bits past the end read as 0xCF bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "storefront/core/text/CRefString.h"

class CNamedList;

class CBitReader {
public:
    // Lists larger than this cannot be sent.
    static constexpr uint32_t kMaxListCount = 50000;
    // Objects nested deeper than this (objects inside object fields) fail the message, so that a
    // peer cannot exhaust the stack.
    static constexpr uint32_t kMaxObjectDepth = 256;

    // The message-type list names the failure texts; it may be null.
    CBitReader(CNamedList* messageTypes, const void* data, uint32_t length);
    CBitReader(const CBitReader&) = delete;
    CBitReader& operator=(const CBitReader&) = delete;

    bool CanRead(uint32_t n) const { return n <= m_Length - m_Position; }
    uint64_t GetBitsLeft() const { return static_cast<uint64_t>(m_Length - m_Position) * 8 + m_BitsLeft; }
    [[nodiscard]] bool ReadBytes(void* out, uint32_t n);
    uint8_t ReadByte();
    uint32_t ReadU32();
    bool ReadBool() { return ReadBits(1) != 0; }
    uint32_t ReadBits(uint32_t width);
    // The NUL-terminated text at the position; "" (and no move) when no NUL lies inside the bytes.
    void ReadString(CRefString& out);
    // The local index of the item sent; 0 after a failure.
    int32_t ReadListItem(CNamedList& list);

    // The name of the message being read, quoted in failure texts ("(NULL)" when none).
    void SetCurrentType(const char* name) { m_CurrentType = name ? name : ""; m_HasCurrentType = name != nullptr; }

    // Around the reading of one object; false (and the message failed) when nested too deep.
    bool EnterObject();
    void LeaveObject() {
        if (m_Depth) --m_Depth;
    }

    // The first failure, with its caption and text; the message must then be dropped.
    bool HasFailed() const { return m_Failed; }
    void Fail(const char* caption, const CRefString& text);
    const CRefString& GetFailureCaption() const { return m_FailureCaption; }
    const CRefString& GetFailureText() const { return m_FailureText; }

private:
    void FailOnName(CNamedList& list, const CRefString& name);

    CNamedList* m_MessageTypes;
    const uint8_t* m_Bytes;
    uint32_t m_Position = 0;
    uint32_t m_BitsLeft = 0;  // unread bits of the byte before the position
    uint32_t m_Length;
    uint32_t m_Depth = 0;
    std::map<int32_t, std::vector<int32_t>> m_Dictionary;
    std::string m_CurrentType;
    bool m_HasCurrentType = false;
    bool m_Failed = false;
    CRefString m_FailureCaption;
    CRefString m_FailureText;
};

// Mirrors WriteRangeCode.
uint32_t ReadRangeCode(CBitReader& reader, uint32_t maxValue);
// Mirrors WriteArrayCount; current is the count the object being read holds (the reference). A count
// above maxCount, or above the bits left (every element takes at least one bit), fails the reader.
// False when the reader has failed.
[[nodiscard]] bool ReadArrayCount(CBitReader& reader, uint32_t current, uint32_t maxCount, uint32_t& count);
