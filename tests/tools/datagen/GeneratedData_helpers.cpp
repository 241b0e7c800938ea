// Test-side reading of the generated data folder.
#include "tools/datagen/GeneratedData_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "engine/settings/ConfigLine.h"
#include "engine/base/FixedString.h"

namespace gendata {

// Every helper here joins its relative path onto this folder with a '/' between them.
std::string folder() { return PELMO_GENERATED_DATA; }

bool exists(const std::string& relative) {
    // A file that exists but cannot be opened for reading counts as missing here.
    FILE* f = std::fopen((folder() + "/" + relative).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::vector<uint8_t> read(const std::string& relative) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen((folder() + "/" + relative).c_str(), "rb");
    // A file that cannot be opened gives an empty vector, the same result as an empty file.
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

std::string readText(const std::string& relative) {
    const auto bytes = read(relative);
    return std::string(bytes.begin(), bytes.end());
}

static std::string lower(std::string s) {
    // The unsigned char cast keeps std::tolower from getting a negative argument.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Settings readSettings(const std::string& relative) {
    Settings out;
    std::istringstream in(readText(relative));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // getline drops the newline, so the copy puts it back and adds a terminating zero before
        // parseConfigLine sees the line.
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\n');
        buf.push_back(0);
        FixedString key, value;
        // Lines parseConfigLine rejects are skipped. When a key repeats, even in another case, the
        // later line wins.
        if (!parseConfigLine(buf.data(), key, value)) continue;
        const std::string k = lower(key.toNarrow());
        out[k] = value.toNarrow();
    }
    return out;
}

std::string get(const Settings& s, const std::string& key) {
    const auto it = s.find(lower(key));
    return it == s.end() ? std::string() : it->second;
}

int getInt(const Settings& s, const std::string& key) { return parseConfigInt(get(s, key).c_str()); }
double getFloat(const Settings& s, const std::string& key) { return parseConfigFloat(get(s, key).c_str()); }

std::vector<std::string> words(const std::string& relative) {
    std::vector<std::string> out;
    std::istringstream in(readText(relative));
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::vector<std::string> spriteFrames(const std::string& name) {
    const std::string spr = "sprites/" + name + ".spr";
    // Without a .spr file, a sprite is the single image of its own name, or has no frames if that
    // image is absent too.
    if (!exists(spr)) return exists("images/" + name + ".tga") ? std::vector<std::string>{name} : std::vector<std::string>{};
    const auto w = words(spr);
    // A name, seven place values, four colour values and a blend name come before the frames.
    if (w.size() < 13) return {};
    // For example, a file of 15 words gives the two frames w[13] and w[14], and exactly 13 words
    // gives no frames.
    return std::vector<std::string>(w.begin() + 13, w.end());
}

}  // namespace gendata
