// Case-insensitive path resolution: the exact name wins, then the first directory entry (in sorted
// order) that matches ignoring ASCII case.
#include "platform/Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace platform {
namespace {

// Uses lstat, so a link counts as existing even when what it points to is gone.
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Uses stat, so a link to a folder counts as a folder.
bool isDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The real name of `name` inside `dir`, or empty when none matches. With wantDir only folders
// count: the run folder holds both the program "Pelmo" and its data folder "pelmo".
std::string matchInFolder(const std::string& dir, std::string_view name, bool wantDir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
        if (!equalNoCase(e->d_name, name)) continue;
        if (wantDir && !isDir((dir.empty() ? std::string() : dir) + e->d_name)) continue;
        hits.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (hits.empty()) return {};
    // The order readdir gives is unspecified, so the hits are sorted to make the winner the same
    // on every run: with "DATA" and "Data" both present, byte order picks "DATA".
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

}  // namespace

std::string toSlashes(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string resolvePath(std::string_view path) {
    std::string p = toSlashes(path);
    // A path that exists exactly as given is returned without reading any folder.
    if (p.empty() || exists(p)) return p;

    std::string out;
    size_t pos = 0;
    if (p[0] == '/') {
        out.push_back('/');
        pos = 1;
    }
    bool missing = false;  // once a component is missing, the rest cannot exist either
    // Running to pos == size lets the last component be read even when it is empty. A doubled '/'
    // is skipped, and a trailing '/' ends the loop.
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string comp = p.substr(pos, next - pos);
        pos = next + 1;
        if (comp.empty()) {
            if (next == p.size()) break;
            continue;
        }
        // Example: "Save\Game.DAT", where the disk holds "save/game.dat". "Save" is not a folder,
        // so it is matched to "save" and out becomes "save/". Then "Game.DAT" matches "game.dat".
        std::string dir = out;
        std::string candidate = out + comp;
        const bool wantDir = next < p.size();
        // '.' and '..' are kept as written. Every component after an unmatched one is kept as
        // given without reading any folder.
        if (!missing && comp != "." && comp != ".." && (wantDir ? !isDir(candidate) : !exists(candidate))) {
            std::string real = matchInFolder(dir, comp, wantDir);
            if (real.empty())
                missing = true;
            else
                candidate = out + real;
        }
        out = candidate;
        if (next < p.size()) out += '/';
    }
    if (!p.empty() && p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

bool pathExists(std::string_view path) { return exists(resolvePath(path)); }

bool staysInside(std::string_view folder, std::string_view path) {
    std::string p = toSlashes(path);
    if (!p.empty() && p[0] == '/') {
        std::string f = toSlashes(folder);
        // An absolute path must begin with `folder` as given. A relative path is counted from
        // `folder` with no comparison.
        if (p.compare(0, f.size(), f) != 0) return false;
        p = p.substr(f.size());
    }
    int depth = 0;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string_view comp(p.data() + pos, next - pos);
        pos = next + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            // Example: "a/../../b". The depth goes 1, 0, then -1, and the check fails.
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

}  // namespace platform
