// Our own reader and writer of the settings-file form. Lines keep their text when a file is
// rewritten; written lines end in CR LF like the rest of such files.
#include "storefront/core/files/ConfigIni.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/Folder.h"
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

// Settings files are small: a larger one is no settings file of ours and is not read.
constexpr uint64_t kMaxIniBytes = 1u << 20;

bool ReadLines(const platform::Folder& folder, const std::string& name, std::vector<std::string>* lines) {
    // Regular files only, never through a link: a pipe planted at the file's name would hold the
    // reader for ever.
    std::vector<uint8_t> bytes;
    if (!folder.valid() || !folder.readFile(name, bytes, kMaxIniBytes)) return false;
    const std::string text(bytes.begin(), bytes.end());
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

bool WriteFileSafely(const platform::Folder& folder, const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // Put in place whole: a link, pipe or second name of a file elsewhere at the name is replaced,
    // never written through, and a read-only file is replaced as well.
    return folder.valid() && folder.replaceFile(name, text.data(), text.size());
}

// The folder holding an INI file, with the file's name in `leaf`. The player's own settings file is
// reached beneath the game's config folder, so a link standing at the library's folder there is
// never followed; any other path is taken as the system gives it.
platform::Folder IniFolder(const char* file, std::string& leaf) {
    if (LibraryIsInstalled() && !PlayerConfigFolder().empty() && std::strcmp(file, GetConfigIniPath()) == 0) {
        leaf = "Config.INI";
        return OpenPlayerConfigFolder();
    }
    return platform::Folder::holding(file, leaf);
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
    std::string leaf;
    const platform::Folder folder = IniFolder(file, leaf);
    if (!ReadLines(folder, leaf, &lines)) return false;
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
    std::string leaf;
    const platform::Folder folder = IniFolder(file, leaf);
    std::vector<std::string> lines;
    ReadLines(folder, leaf, &lines);  // a missing file starts empty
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
            return WriteFileSafely(folder, leaf, lines);
        }
        if (!Trim(lines[i]).empty()) sectionEnd = i + 1;
    }
    if (sectionEnd != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
        lines.push_back("[" + wantSection + "]");
        lines.push_back(entry);
    }
    return WriteFileSafely(folder, leaf, lines);
}

int32_t GetIniInt(const char* file, const char* section, const char* key, int32_t defaultValue) {
    std::string value;
    if (!ReadIniString(file, section, key, &value)) return defaultValue;
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

bool SetIniInt(const char* file, const char* section, const char* key, int32_t value) {
    if (!file) return false;
    // A read-only file is replaced whole like any other (never made writable through its name,
    // which a link would carry to a file elsewhere).
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteIniString(file, section, key, text);
}
