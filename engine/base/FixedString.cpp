// FixedString conversions and the small helpers that travel with it.
#include "engine/base/FixedString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Random.h"

// Counts units up to the terminator; a null pointer counts as 0.
int wideLength(const char16_t* wide) {
    if (!wide) return 0;
    int n = 0;
    while (wide[n]) ++n;
    return n;
}

// Copies at most outUnits - 1 bytes and always terminates, so outUnits must be at least 1. Each
// byte goes through unsigned char, so 0xE9 becomes U+00E9 rather than a negative value. Answers
// the units written.
int widenInto(char16_t* out, int outUnits, const char* narrow) {
    int n = 0;
    if (narrow)
        for (; n < outUnits - 1 && narrow[n]; ++n) out[n] = static_cast<unsigned char>(narrow[n]);
    out[n] = 0;
    return n;
}

// Uses the same bounds as widenInto; U+20AC, being above 255, narrows to '?'.
int narrowInto(char* out, int outBytes, const char16_t* wide) {
    int n = 0;
    if (wide)
        for (; n < outBytes - 1 && wide[n]; ++n) out[n] = wide[n] < 256 ? static_cast<char>(wide[n]) : '?';
    out[n] = 0;
    return n;
}

FixedString::FixedString(const char* narrow) { setNarrow(narrow); }
FixedString::FixedString(const char16_t* wide) { setWide(wide); }

void FixedString::setWide(const char16_t* wide) {
    // Assigning the text to itself returns early and leaves it as it is.
    if (wide == text_) return;
    int n = 0;
    if (wide)
        for (; n < kMaxChars && wide[n]; ++n) text_[n] = wide[n];
    // A surrogate pair cut in half would leave a lone high surrogate: drop it.
    if (n == kMaxChars && n > 0 && text_[n - 1] >= 0xD800 && text_[n - 1] <= 0xDBFF) --n;
    text_[n] = 0;
}

void FixedString::setNarrow(const char* narrow) {
    if (narrow == scratch_) {
        widenInto(text_, kUnits, scratch_);
        return;
    }
    widenInto(text_, kUnits, narrow);
}

void FixedString::format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf bounds the write and always terminates; longer output is simply cut.
    int r = std::vsnprintf(scratch_, sizeof scratch_, fmt ? fmt : "", ap);
    va_end(ap);
    // A formatting failure leaves an empty text.
    if (r < 0) scratch_[0] = 0;
    widenInto(text_, kUnits, scratch_);
}

const char* FixedString::toNarrow() {
    // The pointer answered is the object's own scratch, so the next toNarrow or format overwrites
    // it.
    narrowInto(scratch_, kUnits, text_);
    return scratch_;
}

bool FixedString::equalsNarrow(const char* narrow) const {
    char16_t buf[kUnits];
    // The narrow side is widened with the same cut to 511 characters, and the comparison then goes
    // unit by unit.
    widenInto(buf, kUnits, narrow);
    for (int i = 0;; ++i) {
        if (buf[i] != text_[i]) return false;
        if (!buf[i]) return true;
    }
}

int FixedString::removeChar(char c) {
    // The character is taken as a signed byte widened to 16 bits.
    const char16_t target = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
    // For example, 'a' targets 0x0061 while byte 0xE9 targets 0xFFE9. The text is compacted in
    // place, with w trailing r and the terminator moved to the new end.
    int len = length();
    int w = 0;
    for (int r = 0; r < len; ++r)
        if (text_[r] != target) text_[w++] = text_[r];
    text_[w] = 0;
    return len;
}

void FixedString::chop(int n) {
    int len = length();
    if (n <= 0) return;
    // Removes the last n units: length 5 and n 2 leave 3. An n at or above the length empties the
    // text.
    text_[n >= len ? 0 : len - n] = 0;
}

void FixedString::appendChar(char c) {
    const int len = length();
    if (len >= kMaxChars) return;
    text_[len] = static_cast<char16_t>(static_cast<unsigned char>(c));
    text_[len + 1] = 0;
}

int FixedString::length() const { return wideLength(text_); }

bool FixedString::operator==(const FixedString& other) const {
    for (int i = 0; i < kUnits; ++i) {
        if (text_[i] != other.text_[i]) return false;
        if (!text_[i]) return true;
    }
    return true;
}

void concatStrings(char16_t* out, const char16_t* first, const char16_t* second) {
    char16_t local[FixedString::kUnits];
    int n = 0;
    // Both halves are gathered in a local buffer before out is written, so out may be first or
    // second itself. Halves of 500 and 20 characters give 511.
    for (int i = 0; first && first[i] && n < FixedString::kMaxChars; ++i) local[n++] = first[i];
    for (int i = 0; second && second[i] && n < FixedString::kMaxChars; ++i) local[n++] = second[i];
    local[n] = 0;
    std::memcpy(out, local, (n + 1) * sizeof(char16_t));
}

float randomFloat(float lo, float hi) {
    // For example, (0.5, 1.0) gives nHi 1000 and nLo 500, so the result is draw % 500 + 500
    // thousandths, between 0.5 and 0.999.
    return randomFloatWith(lo, hi, [] { return platform::nextRandom(); });
}

int randomInt() { return platform::nextRandom(); }

PairArray::~PairArray() { std::free(items); }

void PairArray::reserve(int32_t n) {
    // An n equal to the capacity still reallocates, while an n below it does nothing. The new
    // block is zeroed past the copied entries, and a failed allocation leaves the array unchanged.
    if (n < capacity || n <= 0) return;
    auto* fresh = static_cast<PairEntry*>(std::calloc(static_cast<size_t>(n), sizeof(PairEntry)));
    if (!fresh) return;
    if (items && count > 0) std::memcpy(fresh, items, static_cast<size_t>(count) * sizeof(PairEntry));
    std::free(items);
    items = fresh;
    capacity = n;
}
