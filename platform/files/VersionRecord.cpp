// Reading a pack's version record: the entry through the stored-pack reader, its text line by line.
#include "platform/files/VersionRecord.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

#include "platform/files/StoredEntry.h"

namespace platform {

namespace {

// The record's class and the class it derives from: a class line may name either.
constexpr const char* kVersionClassLine[] = {"CAssetVersionInfo", "CObject"};
constexpr const char* kNumberName = "Version Number";
constexpr const char* kInfoName = "Info String";
// A record is a few lines; anything larger is no record.
constexpr size_t kMaxRecordBytes = 1u << 20;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string pastBlanks(const std::string& s) {
    size_t from = 0;
    while (from < s.size() && blank(s[from])) ++from;
    return s.substr(from);
}

bool equalNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The record's lines as the object reader takes them: each ends at a line feed, a carriage return,
// or both in that order; a line of nothing but blanks and tabs is no line at all.
class Lines {
public:
    explicit Lines(const std::string& text) : text_(text) {
        // A record may begin with a UTF-8 byte-order mark, as any text an editor saved.
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    }
    bool nextNonBlank(std::string& line) {
        while (pos_ < text_.size()) {
            size_t end = pos_;
            while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
            line = text_.substr(pos_, end - pos_);
            if (end < text_.size() && text_[end] == '\r') ++end;
            if (end < text_.size() && text_[end] == '\n') ++end;
            pos_ = end;
            for (char c : line)
                if (!blank(c)) return true;
        }
        return false;
    }
    size_t position() const { return pos_; }
    void seek(size_t pos) { pos_ = pos; }

private:
    const std::string& text_;
    size_t pos_ = 0;
};

// The number as the number property reads its text: blanks before it, a sign, the decimal digits
// that follow (anything after them ignored; none at all is 0), held to 32 bits.
int32_t numberFromText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (text[i] - '0'), 2147483648LL);
    if (negative) v = -v;
    return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
}

// Whether a class line names the record's class or a class it derives from, as the library's
// class registry finds a name: without regard to case, the leading "C" optional.
bool namesVersionClass(const std::string& name) {
    for (const char* cls : kVersionClassLine)
        if (equalNoCase(name, cls) || equalNoCase(name, cls + 1)) return true;
    return false;
}

// A line no property took may be followed by the nested block of an object it named (a class line
// and a brace block): passed over whole, so nothing in it is read as the record's.
void skipNestedBlock(Lines& lines) {
    const size_t back = lines.position();
    std::string line;
    if (!lines.nextNonBlank(line)) {
        lines.seek(back);
        return;
    }
    std::string p = pastBlanks(line);
    if (!p.empty() && p[0] == 'C' && p.find('=') == std::string::npos) {
        if (!lines.nextNonBlank(line)) {
            lines.seek(back);
            return;
        }
        p = pastBlanks(line);
    }
    if (p.empty() || p[0] != '{') {
        lines.seek(back);
        return;
    }
    for (int depth = 1; depth > 0 && lines.nextNonBlank(line);) {
        p = pastBlanks(line);
        if (p[0] == '{') ++depth;
        if (p[0] == '}') --depth;
    }
}

}  // namespace

bool parseVersionRecord(const std::string& text, int32_t& number) {
    Lines lines(text);
    std::string line;
    if (!lines.nextNonBlank(line)) return false;
    // The block may open at once; a class line before it names the record's class or one it
    // derives from (nothing after the name), and "{" alone follows.
    if (pastBlanks(line) != "{") {
        if (!namesVersionClass(pastBlanks(line))) return false;
        if (!lines.nextNonBlank(line) || pastBlanks(line) != "{") return false;
    }
    int32_t found = 0;
    bool tookProperty = false;
    for (;;) {
        // A record that ends before its closing brace is no record.
        if (!lines.nextNonBlank(line)) return false;
        const std::string p = pastBlanks(line);
        if (p.compare(0, 10, "----------") == 0) continue;
        if (p[0] == '}') {
            // What follows the closing line is no part of the record.
            if (pastBlanks(p.substr(1)).empty()) {
                number = found;
                return true;
            }
            return false;
        }
        if (p[0] == '{') return false;
        const size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        // The name is taken as written up to the "=" (blanks before it are part of it), matched
        // without regard to case; the value is everything after it.
        std::string name = p.substr(0, eq);
        const std::string value = p.substr(eq + 1);
        if (!tookProperty && equalNoCase(name, "Object ID")) continue;
        const size_t scope = name.find("::");
        const bool whole = equalNoCase(name, kNumberName) || equalNoCase(name, kInfoName);
        if (!whole && scope != std::string::npos) name = name.substr(scope + 2);
        if (equalNoCase(name, kNumberName)) {
            found = numberFromText(value);
            tookProperty = true;
            continue;
        }
        if (equalNoCase(name, kInfoName)) {
            tookProperty = true;
            continue;
        }
        if (equalNoCase(name, "Referenced Object List Location")) continue;
        // Any other name is passed over; a comment with a text keeps nothing nested after it.
        if (equalNoCase(name, "Comment") && !value.empty() && value != "0") continue;
        skipNestedBlock(lines);
    }
}

bool readPackVersion(int fd, uint64_t size, const char* entryName, int32_t& number) {
    std::string text;
    return readStoredEntry(fd, size, entryName, kMaxRecordBytes, text) && parseVersionRecord(text, number);
}

}  // namespace platform
