// Layout of a text block, shared by the string's source files only (not part of the interface).
#pragma once

#include <cstdint>
#include <cstring>

#include "storefront/core/text/CRefString.h"

// Bytes: reference count (u32), capacity (u32), the characters from offset 8 with their terminator,
// and the wide flag in the byte right after the terminator (offset 9 + capacity). Keeping the flag
// behind the text keeps UTF-16 units 2-byte aligned while a block still occupies capacity + 10 bytes.
struct CRefString::Block {
    uint32_t refs;
    uint32_t capacity;

    char* Bytes() { return reinterpret_cast<char*>(this) + 8; }
    const char* Bytes() const { return reinterpret_cast<const char*>(this) + 8; }
    char16_t* Units() { return reinterpret_cast<char16_t*>(Bytes()); }
    const char16_t* Units() const { return reinterpret_cast<const char16_t*>(Bytes()); }
    bool Wide() const { return reinterpret_cast<const uint8_t*>(this)[9 + capacity] != 0; }
    uint32_t CapacityChars() const { return Wide() ? capacity >> 1 : capacity; }
    uint32_t SizeBytes() const { return capacity + 10; }

    char16_t At(uint32_t i) const { return Wide() ? Units()[i] : static_cast<uint8_t>(Bytes()[i]); }
    void Put(uint32_t i, char16_t c) {
        if (Wide())
            Units()[i] = c;
        else
            Bytes()[i] = static_cast<char>(c);
    }
    uint32_t Length() const {
        if (!Wide()) return static_cast<uint32_t>(std::strlen(Bytes()));
        const char16_t* u = Units();
        uint32_t n = 0;
        while (u[n]) ++n;
        return n;
    }
};

namespace refstring_detail {

inline char16_t FoldUpper(char16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c; }
inline char16_t FoldLower(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c; }
inline bool IsSpaceChar(char16_t c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

}  // namespace refstring_detail
