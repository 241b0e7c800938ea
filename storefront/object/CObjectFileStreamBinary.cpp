// Binary fields of object streams: fixed-width little-endian words, raw bytes and counted strings.
#include <cstring>
#include <string>

#include "storefront/object/CObjectFileStream.h"

void CObjectFileStream::WriteU32(uint32_t value) {
    // The low byte comes first: 0x11223344 is written as 44 33 22 11.
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    PutBytes(bytes, 4);
    // Binary data clears line start so a text write that follows adds no indentation tabs in the
    // middle of a record.
    m_atLineStart = false;
}

void CObjectFileStream::WriteU8(uint8_t value) {
    const char byte = static_cast<char>(value);
    PutBytes(&byte, 1);
    m_atLineStart = false;
}

void CObjectFileStream::WriteBytes(const void* data, uint32_t n) {
    PutBytes(static_cast<const char*>(data), n);
    m_atLineStart = false;
}

void CObjectFileStream::WriteCountedString(const char* text, uint32_t n) {
    WriteU32(n);
    // A zero length writes only the four count bytes.
    if (n) WriteBytes(text, n);
}

bool CObjectFileStream::ReadBytes(void* out, uint32_t n) {
    // Asking for more than is left fails before anything is copied or moved; n of 0 always
    // succeeds.
    if (n > BytesLeft()) return false;
    if (n) std::memcpy(out, m_bytes.data() + m_pos, n);
    m_pos += n;
    return true;
}

bool CObjectFileStream::ReadU32(uint32_t& out) {
    unsigned char b[4];
    if (!ReadBytes(b, 4)) return false;
    out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
          (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool CObjectFileStream::ReadU8(uint8_t& out) { return ReadBytes(&out, 1); }

bool CObjectFileStream::ReadCountedString(CRefString& out, uint32_t maxLength) {
    const uint32_t start = m_pos;
    uint32_t n = 0;
    if (!ReadU32(n)) return false;
    // A length over the limit or past the end rewinds to before the count, so a failed read leaves
    // the position unchanged.
    if (n > maxLength || n > BytesLeft()) {
        m_pos = start;
        return false;
    }
    out.Assign(m_bytes.data() + m_pos, n);
    m_pos += n;
    return true;
}
