// Reading a pack's version record: the entry through the stored-pack reader, its text line by line.
#include "platform/files/VersionRecord.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/files/StoredEntry.h"

namespace platform {

namespace {

constexpr const char* kVersionClass = "CAssetVersionInfo";
constexpr const char* kNumberName = "Version Number";
// A record is a few lines; anything larger is no record.
constexpr size_t kMaxRecordBytes = 1u << 20;

std::string trimmed(const std::string& s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

bool decimal(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size()) return false;
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool parseVersionRecord(const std::string& text, int32_t& number) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // A record may begin with a UTF-8 byte-order mark, as any text an editor saved.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trimmed(line);
        if (!line.empty()) lines.push_back(line);
        pos = end + 1;
    }
    if (lines.size() < 3 || lines[0] != kVersionClass || lines[1] != "{" || lines.back() != "}") return false;
    int32_t found = 0;
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const size_t eq = lines[i].find('=');
        if (eq == std::string::npos || eq == 0) return false;
        if (trimmed(lines[i].substr(0, eq)) != kNumberName) continue;
        if (!decimal(trimmed(lines[i].substr(eq + 1)), found)) return false;
    }
    number = found;
    return true;
}

bool readPackVersion(int fd, uint64_t size, const char* entryName, int32_t& number) {
    std::string text;
    return readStoredEntry(fd, size, entryName, kMaxRecordBytes, text) && parseVersionRecord(text, number);
}

}  // namespace platform
