// Bit unpacking, whole-byte fields, list dictionaries and failure texts of the bit-packed reader.
#include "storefront/object/CBitReader.h"

#include <cstring>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/os/NumericRoutines.h"

namespace {

// What a byte read past the end gives, so that a damaged message reads as recognisable garbage.
constexpr uint8_t kPastEnd = 0xCF;

// Used by FailOnName to choose between the missing-handler text and the malformed-message text.
// Only names of at least two bytes, each in printable ASCII (32 to 126), count as printable.
bool IsPrintableName(const CRefString& name) {
    const uint32_t n = name.Length();
    if (n < 2) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name.c_str()[i]);
        if (c < 32 || c > 126) return false;
    }
    return true;
}

void AppendQuoted(CRefString& out, const char* text) {
    out += "\"";
    out += text;
    out += "\"";
}

}  // namespace

// Null data gives a length of 0, so every later read fails the message instead of touching memory.
CBitReader::CBitReader(CNamedList* messageTypes, const void* data, uint32_t length)
    : m_MessageTypes(messageTypes), m_Bytes(static_cast<const uint8_t*>(data)), m_Length(data ? length : 0) {}

// Each true return raises the depth by one, and the caller must pair it with LeaveObject. The
// 257th nested call fails the message.
bool CBitReader::EnterObject() {
    if (m_Depth >= kMaxObjectDepth) {
        Fail("Improperly formatted network message", CRefString("The objects of the message are nested too deeply."));
        return false;
    }
    ++m_Depth;
    return true;
}

// Only the first failure is kept. Later calls, such as the reads that go on past the end, cannot
// overwrite the caption or text that explains the real fault.
void CBitReader::Fail(const char* caption, const CRefString& text) {
    if (m_Failed) return;
    m_Failed = true;
    m_FailureCaption = caption;
    m_FailureText = text;
}

bool CBitReader::ReadBytes(void* out, uint32_t n) {
    // Dropping the unread bits of a partial byte makes byte fields start on a fresh byte, as the
    // writer's Append does by zeroing its free bits.
    m_BitsLeft = 0;
    if (!CanRead(n)) {
        Fail("Improperly formatted network message", CRefString("The message ended before its last field."));
        return false;
    }
    if (n) std::memcpy(out, m_Bytes + m_Position, n);
    m_Position += n;
    return true;
}

uint8_t CBitReader::ReadByte() {
    uint8_t b = kPastEnd;
    if (!ReadBytes(&b, 1)) return kPastEnd;
    return b;
}

uint32_t CBitReader::ReadU32() {
    uint8_t b[4];
    // Past the end, all four bytes read as kPastEnd and the reader has failed.
    if (!ReadBytes(b, 4)) std::memset(b, kPastEnd, sizeof b);
    // Little-endian, to match WriteU32. The top byte is cast before the 24-bit shift so that the
    // shift is done on an unsigned value.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Bits come least significant first. The first bits come from the top m_BitsLeft bits of the
// previous byte, then whole bytes, then the low bits of one more byte. Example: with m_BitsLeft 3
// and width 5, the previous byte shifted right by 5 gives bits 0 to 2, a new byte's low 2 bits
// become bits 3 and 4, and m_BitsLeft becomes 6.
uint32_t CBitReader::ReadBits(uint32_t width) {
    if (width > 32) width = 32;
    uint32_t value = 0;
    uint32_t got = 0;
    if (m_BitsLeft && width) {
        const uint32_t k = m_BitsLeft < width ? m_BitsLeft : width;
        const uint8_t current = m_Position ? m_Bytes[m_Position - 1] : kPastEnd;
        value = (static_cast<uint32_t>(current) >> (8 - m_BitsLeft)) & ((1u << k) - 1u);
        m_BitsLeft -= k;
        got = k;
    }
    while (width - got >= 8) {
        value |= static_cast<uint32_t>(ReadByte()) << got;
        got += 8;
    }
    if (width > got) {
        const uint32_t rest = width - got;
        value |= (static_cast<uint32_t>(ReadByte()) & ((1u << rest) - 1u)) << got;
        // ReadByte zeroes m_BitsLeft, so the leftover count is set only after it.
        m_BitsLeft = 8 - rest;
    }
    return value;
}

void CBitReader::ReadString(CRefString& out) {
    m_BitsLeft = 0;
    // The search for the NUL is bounded by the bytes left, so a text without an end never reads
    // past the buffer.
    const void* nul = m_Position < m_Length ? std::memchr(m_Bytes + m_Position, 0, m_Length - m_Position) : nullptr;
    if (!nul) {
        out.Empty();
        Fail("Improperly formatted network message", CRefString("A text of the message has no end."));
        return;
    }
    const uint32_t n = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - (m_Bytes + m_Position));
    out.Assign(reinterpret_cast<const char*>(m_Bytes + m_Position), n);
    // The position moves past the text and its NUL.
    m_Position += n + 1;
}

// Mirrors WriteListItem. A list's first use carries its count, which creates one slot per item
// with -1 meaning the name is not yet known. Each item is then a range code, and an item's first
// use is followed by its name, which is resolved once to this side's index. An empty list reads
// nothing more and gives 0.
int32_t CBitReader::ReadListItem(CNamedList& list) {
    auto found = m_Dictionary.find(list.GetUniqueId());
    if (found == m_Dictionary.end()) {
        const uint32_t count = ReadU32();
        if (m_Failed) return 0;
        // The count sizes a vector, so it is capped before any allocation.
        if (count > kMaxListCount) {
            FailOnName(list, CRefString());
            return 0;
        }
        found = m_Dictionary.emplace(list.GetUniqueId(), std::vector<int32_t>(count, -1)).first;
    }
    std::vector<int32_t>& slots = found->second;
    if (slots.empty()) return 0;
    const uint32_t at = ReadRangeCode(*this, static_cast<uint32_t>(slots.size() - 1));
    if (m_Failed || at >= slots.size()) return 0;
    if (slots[at] < 0) {
        CRefString name;
        ReadString(name);
        if (m_Failed) return 0;
        const int32_t local = list.FindIndexByName(name, -1);
        if (local < 0) {
            FailOnName(list, name);
            return 0;
        }
        slots[at] = local;
    }
    return slots[at];
}

// An item missing from an ordinary list fails with the not-found caption. For the message-type
// list, a printable name is taken as a type with no handler here, and any other name as a
// malformed message. Both of those texts quote the current type, or "(NULL)" when none is set.
void CBitReader::FailOnName(CNamedList& list, const CRefString& name) {
    const char* current = m_HasCurrentType ? m_CurrentType.c_str() : "(NULL)";
    const char* lead = "Encountered fatal error while trying to process a message from a networked computer.  ";
    CRefString text;
    if (&list != m_MessageTypes) {
        CRefString title;
        list.GetTitle(title);
        text = "The item ";
        AppendQuoted(text, name.c_str());
        text += " of the list ";
        AppendQuoted(text, title.c_str());
        text += " was received from \"Networked Computer ";
        text += current;
        text += "\" but is not in that list.";
        Fail("Fatal Not Found Error", text);
        return;
    }
    const bool printable = IsPrintableName(name);
    text = lead;
    if (printable) {
        text += "A message of type ";
        AppendQuoted(text, name.c_str());
        text += " was received but no handler for such a message could be found.  ";
        text += "This usually means you do not have the same version of the game as the other networked computer.  ";
        text += "But this could also mean there is an error in the ";
        AppendQuoted(text, current);
        text += " message handler code.";
    } else {
        text += "Received an improperly formatted message of type ";
        AppendQuoted(text, current);
        text += "  This usually means there is a bug in the code that generates and/or handles message of that type.";
    }
    text += "\r\n\r\nThis error could also be caused by a disruption in the network link.";
    text += "\r\nOr this error could also be caused by a computer that does not respond for a long period of time "
            "which can happen when running an ";
    AppendQuoted(text, "editor");
    text += " version of the game with data that has not been compiled yet. (the first time you load a level)";
    Fail(printable ? "Missing network message handler" : "Improperly formatted network message", text);
}

// Mirrors WriteRangeCode. Example with maxValue 5: k is 3, half is 4, and 2 bits give low. If low
// is 2 or 3 it is returned; otherwise one more bit picks low or low + 4.
uint32_t ReadRangeCode(CBitReader& reader, uint32_t maxValue) {
    if (maxValue == 0) return 0;
    const uint32_t k = BitLength(maxValue);
    // Computed in 64 bits, because for maxValue 0xFFFFFFFF k is 32 and a 32-bit shift by 32 is
    // undefined.
    if (static_cast<uint64_t>(maxValue) + 1 == (uint64_t{1} << k)) return reader.ReadBits(k);
    const uint32_t half = 1u << (k - 1);
    const uint32_t low = reader.ReadBits(k - 1);
    if (low >= maxValue + 1 - half) return low;
    return reader.ReadBool() ? low + half : low;
}

bool ReadArrayCount(CBitReader& reader, uint32_t current, uint32_t maxCount, uint32_t& count) {
    // A 1 bit means the count equals the one the object already holds.
    count = reader.ReadBool() ? current : reader.ReadBits(32);
    if (reader.HasFailed()) return false;
    if (count > maxCount || count > reader.GetBitsLeft()) {
        reader.Fail("Improperly formatted network message", CRefString("An array count of the message is too large."));
        return false;
    }
    return true;
}
