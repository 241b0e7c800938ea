// printf-style formatting, number conversion and placeholder replacement of CRefString. Formatted
// text is measured with vsnprintf before anything is written, so no fixed-size guess can fall short.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "storefront/core/text/CRefString.h"
#include "storefront/core/text/RefStringBlock.h"

namespace {

// Formats into a scratch buffer: the arguments may point into the string being changed.
struct Formatted {
    char small[256];
    std::unique_ptr<char[]> large;
    const char* text = "";
    int length = 0;

    // Measures with one copy of args and writes with a second copy, so args itself is never
    // consumed by either call. Output of up to 255 characters fits in small with its terminator;
    // 256 or more goes to the heap, e.g. a length of 300 allocates 301 bytes.
    Formatted(const char* format, va_list args) {
        va_list measure;
        va_copy(measure, args);
        length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        // A zero or negative measurement (empty output or a formatting error) leaves text as ""
        // and length 0, so callers always get a readable string.
        if (length <= 0) {
            length = 0;
            return;
        }
        char* out = small;
        if (static_cast<size_t>(length) >= sizeof small) {
            large.reset(new char[static_cast<size_t>(length) + 1]);
            out = large.get();
        }
        va_list write;
        va_copy(write, args);
        std::vsnprintf(out, static_cast<size_t>(length) + 1, format, write);
        va_end(write);
        text = out;
    }
};

}  // namespace

void CRefString::FormatV(const char* format, va_list args) { AppendFormatted(format, args, true); }

void CRefString::AppendFormatV(const char* format, va_list args) { AppendFormatted(format, args, false); }

// Format and AppendFormat share this path, and replace chooses between them. A null or empty
// format empties the string when replacing and leaves it unchanged when appending.
void CRefString::AppendFormatted(const char* format, va_list args, bool replace) {
    if (!format || !*format) {
        if (replace) Empty();
        return;
    }
    Formatted f(format, args);
    if (replace)
        Assign(f.text, static_cast<uint32_t>(f.length));  // in place when unshared and large enough
    else
        AppendN(f.text, static_cast<uint32_t>(f.length));
}

void CRefString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CRefString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

// Collapses the first "%%" into "%", builds an int conversion from the options, then replaces the
// first "%d", else "%u", else "%i", with the number, answering whether any was found. Example:
// zeroPad 1, width 3 and value 7 build "%03d" and give "007". A zeroPad other than 0 or 1 adds no
// '0' flag.
bool CRefString::ReplaceIntPlaceholder(int32_t value, int zeroPad, uint32_t width) {
    ReplaceFirst("%%", "%", 0);
    char format[32] = "%d";
    if (zeroPad != 0 || width != 0) {
        char* p = format;
        *p++ = '%';
        if (zeroPad == 1) *p++ = '0';
        if (width != 0) p += std::snprintf(p, 12, "%u", width);
        *p++ = 'd';
        *p = 0;
    }
    CRefString number;
    number.Format(format, value);
    return ReplaceFirst("%d", number, 0) || ReplaceFirst("%u", number, 0) || ReplaceFirst("%i", number, 0);
}

// The search starts at index 0, so a "%d" already earlier in the text takes the number and the
// appended one stays.
bool CRefString::SetInt(int32_t value, int zeroPad, uint32_t width) {
    Append("%d");
    return ReplaceIntPlaceholder(value, zeroPad, width);
}

// Same steps as the int version but with "%g", where precision counts significant digits: width 6
// and precision 2 turn 3.14159 into "   3.1". Only "%f" and then "%g" are looked for.
bool CRefString::ReplaceFloatPlaceholder(float value, int zeroPad, uint32_t width, uint32_t precision) {
    ReplaceFirst("%%", "%", 0);
    char format[48] = "%g";
    if (zeroPad != 0 || width != 0 || precision != 0) {
        char* p = format;
        *p++ = '%';
        if (zeroPad == 1) *p++ = '0';
        if (width != 0) p += std::snprintf(p, 12, "%u", width);
        if (precision != 0) p += std::snprintf(p, 13, ".%u", precision);
        *p++ = 'g';
        *p = 0;
    }
    CRefString number;
    number.Format(format, static_cast<double>(value));
    return ReplaceFirst("%f", number, 0) || ReplaceFirst("%g", number, 0);
}

namespace {

// Skips white space, reads one optional sign, then decimal digits, stopping at the first other
// character, so reading relies on the text ending in a terminator. The magnitude saturates at
// 2^31, so "-99999999999" gives INT32_MIN and "99999999999" gives INT32_MAX.
template <typename CharAt>
int32_t DecimalToInt(CharAt at) {
    uint32_t i = 0;
    auto space = [](char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (space(at(i))) ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';
    int64_t v = 0;
    for (; at(i) >= '0' && at(i) <= '9'; ++i) {
        v = v * 10 + (at(i) - '0');
        if (v > 2147483648LL) v = 2147483648LL;  // saturate; callers convert small numbers
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t CRefString::ToInt() const {
    return DecimalToInt([this](uint32_t i) { return m_block->At(i); });
}

double CRefString::ToFloat() const {
    // Narrow text goes straight to strtod; wide text is first narrowed by keeping the low byte of
    // each unit, reading at most 255 units.
    if (!IsWide()) return std::strtod(c_str(), nullptr);
    char narrow[256];
    uint32_t i = 0;
    for (; i < 255 && m_block->Units()[i]; ++i) narrow[i] = static_cast<char>(m_block->Units()[i] & 0xFF);
    narrow[i] = 0;
    return std::strtod(narrow, nullptr);
}

// A radix outside 2..36 falls back to 10. Only radix 10 writes a minus sign; other radixes show
// the 32-bit pattern, so -1 in radix 16 gives "ffffffff". Digits are built backwards from the
// buffer's end, which has room for 32 binary digits plus a sign.
void CRefString::SetIntRadix(int32_t value, uint32_t radix) {
    if (radix < 2 || radix > 36) radix = 10;
    char digits[40];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = radix == 10 && value < 0;
    // 0u - value gives the magnitude even for INT32_MIN, whose negation does not fit in int32_t:
    // the result is 2147483648.
    uint32_t u = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        const uint32_t d = u % radix;
        *--p = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        u /= radix;
    } while (u);
    if (negative) *--p = '-';
    Assign(p, static_cast<uint32_t>(end - p));
}
