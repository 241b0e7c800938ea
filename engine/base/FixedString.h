// The engine's one text value: 512 UTF-16 code units (at most 511 characters and the terminator)
// and a 512-byte narrow scratch, copied whole and never on the heap.
#pragma once

#include <cstddef>
#include <cstdint>

class FixedString {
public:
    static constexpr int kUnits = 512;
    static constexpr int kMaxChars = kUnits - 1;

    FixedString() = default;
    FixedString(const char* narrow);      // NOLINT(google-explicit-constructor): names pass as literals
    FixedString(const char16_t* wide);    // NOLINT(google-explicit-constructor)

    void setWide(const char16_t* wide);
    void setNarrow(const char* narrow);
    // printf-style into the scratch (bounded; longer output is cut), then widened into the text.
    void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Narrows the text into the scratch and answers it.
    const char* toNarrow();
    bool equalsNarrow(const char* narrow) const;
    // Removes every occurrence of c and answers the length before removal.
    int removeChar(char c);
    void chop(int n);
    // Widens one narrow character and appends it; a full text stays as it is.
    void appendChar(char c);

    const char16_t* wide() const { return text_; }
    char16_t* wideBuffer() { return text_; }
    int length() const;
    bool empty() const { return text_[0] == 0; }

    bool operator==(const FixedString& other) const;

private:
    char16_t text_[kUnits] = {};
    char scratch_[kUnits] = {};
};

static_assert(sizeof(FixedString) == 1536, "FixedString is a fixed-size value");

// out = first followed by second, cut to 511 characters.
void concatStrings(char16_t* out, const char16_t* first, const char16_t* second);

// Narrow text is Latin-1 here: each byte widens to the code unit of the same value and a unit
// above 255 narrows to '?'. UTF-8 input is not decoded, so a narrow round trip is exact.
int widenInto(char16_t* out, int outUnits, const char* narrow);
int narrowInto(char* out, int outBytes, const char16_t* wide);
int wideLength(const char16_t* wide);

// A uniform random float in [lo, hi) in steps of 0.001, from the engine's 15-bit generator.
float randomFloat(float lo, float hi);
// The engine generator's next value, 0 to 32767: what the game calls rand().
int randomInt();

// randomFloat's rule over any source of values 0 to 32767; draw() is called only when the range
// needs a value, so a caller's sequence of draws matches the engine's.
template <class Draw>
float randomFloatWith(float lo, float hi, Draw&& draw) {
    if (lo == hi) return hi;
    int nHi = static_cast<int>(hi * 1000.0f);
    int nLo = static_cast<int>(lo * 1000.0f);
    if (nHi == nLo) return static_cast<float>(nLo) * 0.001f;
    int r = draw();
    return static_cast<float>(r % (nHi - nLo) + nLo) * 0.001f;
}

// Growable array of 8-byte key pairs used by animation tracks.
struct PairEntry {
    int32_t a;
    int32_t b;
};

struct PairArray {
    PairEntry* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    PairArray() = default;
    PairArray(const PairArray&) = delete;
    PairArray& operator=(const PairArray&) = delete;
    ~PairArray();
    // Grows to exactly n entries when n is at least the capacity; keeps the first count entries.
    void reserve(int32_t n);
};
