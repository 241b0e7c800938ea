// In-memory clipboard store, with text handed to the backend's system clipboard when it has one.
#include "platform/Clipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/Backend.h"

namespace {

// The one lock guards both maps. Because every put clears before storing, the in-memory store
// holds at most one format at a time.
struct Store {
    std::mutex lock;
    std::map<UINT, std::vector<uint8_t>> formats;
    std::vector<std::string> names;  // index i is format 0xC000 + i
};

Store& store() {
    static Store s;
    return s;
}

// Only ASCII A to Z are folded, so "Foo" and "FOO" match while other bytes must be equal;
// differing lengths fail at once.
bool sameNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Stops at the first zero byte or after size bytes. Bytes from 0x80 become two bytes, e.g. 0xE9
// gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
std::string latin1ToUtf8(const uint8_t* data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size && data[i]; ++i) {
        const uint8_t c = data[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Characters beyond Latin-1 become '?'; malformed bytes are skipped.
std::vector<uint8_t> utf8ToLatin1(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        // The lead byte sets how many continuation bytes follow: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. Any other byte of 0x80 or more gives 4 and is skipped alone, as is a
        // sequence cut short at the end.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (extra == 4 || i + extra >= text.size()) {
            ++i;
            continue;
        }
        // E.g. C3 A9: C3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        out.push_back(code < 256 ? static_cast<uint8_t>(code) : static_cast<uint8_t>('?'));
        i += extra + 1;
    }
    // The terminating zero keeps text read from the system clipboard shaped like CF_TEXT in the
    // store.
    out.push_back(0);
    return out;
}

}  // namespace

// First registration of a name takes 0xC000 plus its index; a later one, in any case, finds it by
// linear search.
UINT RegisterClipboardFormatA(const char* name) {
    if (!name || !*name) return 0;
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    for (size_t i = 0; i < s.names.size(); ++i)
        if (sameNoCase(s.names[i], name)) return static_cast<UINT>(0xC000 + i);
    s.names.emplace_back(name);
    return static_cast<UINT>(0xC000 + s.names.size() - 1);
}

namespace platform {

// A null block is refused only when size is nonzero. A null block of size 0 stores an empty entry.
bool clipboardPut(UINT format, const void* data, size_t size) {
    if (size && !data) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Backend* b = currentBackend();
    if (format == CF_TEXT && b && b->hasClipboard()) {
        const std::string utf8 = latin1ToUtf8(bytes, size);
        // If the system clipboard refuses the text, it falls through to the in-memory store
        // instead.
        if (b->setClipboardText(utf8.c_str())) {
            clipboardClear();  // the other formats went with the emptying
            return true;
        }
    }
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    s.formats.clear();
    s.formats[format].assign(bytes, bytes + size);
    return true;
}

bool clipboardGet(UINT format, std::vector<uint8_t>* out) {
    if (!out) return false;
    out->clear();
    Backend* b = currentBackend();
    // Text never falls back to the store here, so a failed system read answers false with out left
    // empty.
    if (format == CF_TEXT && b && b->hasClipboard()) {
        std::string utf8;
        if (!b->getClipboardText(&utf8)) return false;
        *out = utf8ToLatin1(utf8);
        return true;
    }
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = s.formats.find(format);
    if (it == s.formats.end()) return false;
    *out = it->second;
    return true;
}

void clipboardClear() {
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    s.formats.clear();
}

}  // namespace platform
