// Our own reader and writer of the settings-file form. Lines keep their text when a file is
// rewritten; written lines end in CR LF like the rest of such files.
#include "storefront/core/files/ConfigIni.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/PlayerFolders.h"

namespace {

std::string Trim(const std::string& s, const char* set = " \t\r\n") {
    const size_t from = s.find_first_not_of(set);
    if (from == std::string::npos) return {};
    const size_t to = s.find_last_not_of(set);
    return s.substr(from, to - from + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
    // A pipe planted at the file's name would hold the reader for ever: regular files only.
    FILE* f = platform::openRegularStream(path, "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        pos = end + 1;
    }
    return true;
}

// The section name of a "[name]" line, or false for any other line.
bool SectionOf(const std::string& line, std::string* name) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    *name = Trim(t.substr(1, close - 1), " \t");
    return true;
}

// The key and value of a "key=value" line; comments and other lines answer false.
bool KeyOf(const std::string& line, std::string* key, std::string* value) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq), " \t");
    if (value) *value = Trim(t.substr(eq + 1), " \t");
    return true;
}

// Tabs and line breaks inside a name or value would change how the file reads back.
bool HasBreak(const char* s) { return std::strpbrk(s, "\t\r\n") != nullptr; }

bool WriteFileSafely(const std::string& path, const std::vector<std::string>& lines) {
    // Made new, so a link or a pipe planted at the temporary name is never written through.
    std::string temp;
    const int fd = platform::createTempBeside(path, ".tmp", platform::TakenName::Replace, temp);
    if (fd < 0) return false;
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    bool ok = true;
    for (const std::string& line : lines) {
        ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
        ok = ok && std::fwrite("\r\n", 1, 2, f) == 2;
    }
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

const char* GetConfigIniPath() {
    if (!LibraryIsInstalled()) return ".\\Config.INI";
    // In an install each player has a settings file of their own; the shared folder is read-only.
    static const std::string installed = PlayerConfigFolder().empty() ? std::string() : PlayerConfigFolder() + "Config.INI";
    return installed.empty() ? ".\\Config.INI" : installed.c_str();
}

bool ReadIniString(const char* file, const char* section, const char* key, std::string* value) {
    if (!file || !section || !key) return false;
    std::vector<std::string> lines;
    if (!ReadLines(platform::resolvePath(file), &lines)) return false;
    const std::string wantSection = Trim(section, " \t"), wantKey = Trim(key, " \t");
    bool inSection = false;
    for (const std::string& line : lines) {
        std::string name, k, v;
        if (SectionOf(line, &name)) {
            inSection = SameNoCase(name, wantSection);
        } else if (inSection && KeyOf(line, &k, &v) && SameNoCase(k, wantKey)) {
            if (value) *value = v;
            return true;
        }
    }
    return false;
}

bool WriteIniString(const char* file, const char* section, const char* key, const char* value) {
    if (!file || !section || !key || !value) return false;
    const std::string wantSection = Trim(section, " \t"), wantKey = Trim(key, " \t");
    if (wantSection.empty() || wantKey.empty() || HasBreak(wantSection.c_str()) || HasBreak(wantKey.c_str()) ||
        HasBreak(value) || wantSection.find(']') != std::string::npos ||
        wantKey.find('=') != std::string::npos || wantKey[0] == '[' || wantKey[0] == ';')
        return false;
    const std::string path = platform::resolvePath(file);
    std::vector<std::string> lines;
    ReadLines(path, &lines);  // a missing file starts empty
    const std::string entry = wantKey + "=" + value;
    bool inSection = false;
    size_t sectionEnd = std::string::npos;  // where a new key of the section goes
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name, k;
        if (SectionOf(lines[i], &name)) {
            if (inSection) break;
            inSection = SameNoCase(name, wantSection);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (KeyOf(lines[i], &k, nullptr) && SameNoCase(k, wantKey)) {
            lines[i] = k + "=" + value;  // the key keeps the spelling the file has
            return WriteFileSafely(path, lines);
        }
        if (!Trim(lines[i]).empty()) sectionEnd = i + 1;
    }
    if (sectionEnd != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
        lines.push_back("[" + wantSection + "]");
        lines.push_back(entry);
    }
    return WriteFileSafely(path, lines);
}

int32_t GetIniInt(const char* file, const char* section, const char* key, int32_t defaultValue) {
    std::string value;
    if (!ReadIniString(file, section, key, &value)) return defaultValue;
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

bool SetIniInt(const char* file, const char* section, const char* key, int32_t value) {
    if (!file) return false;
    if (IsReadOnly(file)) SetReadOnly(file, false);
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteIniString(file, section, key, text);
}
