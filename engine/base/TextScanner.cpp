// Formatted reads over the bytes of a description file.
#include "engine/base/TextScanner.h"

#include <cctype>
#include <cstdlib>

namespace {

// isspace takes its byte as unsigned char; a negative char would be undefined.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void TextScanner::skipSpace() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

bool TextScanner::atEnd() {
    // Trailing white space therefore counts as the end.
    skipSpace();
    return pos_ >= text_.size();
}

bool TextScanner::readDigits(bool& negative, uint64_t& magnitude) {
    skipSpace();
    size_t p = pos_;
    negative = false;
    // A sign is consumed only together with digits. When none follow, the answer is false and pos_
    // has moved only past white space.
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
    const size_t first = p;
    magnitude = 0;
    while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
        // Saturates instead of overflowing; such a number is out of range for every field anyway.
        if (magnitude < (1ull << 40)) magnitude = magnitude * 10 + static_cast<uint64_t>(text_[p] - '0');
        ++p;
    }
    if (p == first) return false;
    pos_ = p;
    return true;
}

bool TextScanner::readUnsigned(uint32_t& out) {
    bool negative = false;
    uint64_t m = 0;
    if (!readDigits(negative, m)) return false;
    const uint32_t v = m > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(m);
    // "-1" becomes 4294967295, and a magnitude over 32 bits first clamps to 4294967295.
    out = negative ? 0u - v : v;
    return true;
}

bool TextScanner::readInt(int32_t& out) {
    bool negative = false;
    uint64_t m = 0;
    if (!readDigits(negative, m)) return false;
    const int64_t v = negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
    // "3000000000" clamps to 2147483647.
    out = v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
    return true;
}

bool TextScanner::readFloat(float& out) {
    skipSpace();
    if (pos_ >= text_.size()) return false;
    // The text is held in a std::string, so the bytes after it end in a terminator.
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    // strtof also takes exponents, hexadecimal, "inf" and "nan", so those forms read as numbers
    // too.
    const float v = std::strtof(start, &end);
    if (end == start) return false;
    pos_ += static_cast<size_t>(end - start);
    out = v;
    return true;
}

bool TextScanner::readChar(char& out) {
    skipSpace();
    if (pos_ >= text_.size()) return false;
    // Any non-blank byte is taken, digits and signs included.
    out = text_[pos_++];
    return true;
}

bool TextScanner::readWord(std::string& out) {
    skipSpace();
    // The answer is false only at the end, since any non-blank run counts as a word.
    if (pos_ >= text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && !isBlank(text_[pos_])) ++pos_;
    out.assign(text_, start, pos_ - start);
    return true;
}
