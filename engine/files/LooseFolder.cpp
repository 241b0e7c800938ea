// Finding or making the loose-data folder and the folders below it.
#include "engine/files/LooseFolder.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/Path.h"

namespace {

// Follows links, so a link to a folder counts as a folder; a missing path or a stat error both
// answer false.
bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder as it exists under any case (a trailing '/' asks the resolver for a folder).
std::string existingFolder(const std::string& path) {
    std::string real = platform::resolvePath(path + "/");
    while (real.size() > 1 && real.back() == '/') real.pop_back();
    return real;
}

// Making a folder that already stands is a success, so a part found under another case or an
// earlier run's folder passes through unchanged.
bool makeOne(const std::string& path, std::string& why) {
    if (isFolder(path)) return true;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    const int error = errno;
    // EEXIST with a folder there now means it appeared between the check and mkdir; EEXIST with
    // anything else is a file in the way.
    if (error == EEXIST && isFolder(path)) return true;
    why = path + ": " + (error == EEXIST ? "a file stands there" : std::strerror(error));
    return false;
}

}  // namespace

bool makeLooseFolder(const std::string& base, const std::string& sub, std::string& folder, std::string& why) {
    folder.clear();
    std::string real = existingFolder(base);
    // No folder under any case: "Game" is then made as "game".
    if (!isFolder(real)) {
        real = base;
        for (char& c : real) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!makeOne(real, why)) return false;
    }
    size_t pos = 0;
    // Empty parts are skipped, so "a//b/" and "/a" make the same folders as "a/b".
    while (pos <= sub.size()) {
        size_t next = sub.find('/', pos);
        if (next == std::string::npos) next = sub.size();
        const std::string part = sub.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        const std::string found = existingFolder(real + "/" + part);
        // An existing folder under another case is reused as it is spelled; a new one keeps the
        // case given in `sub`.
        real = isFolder(found) ? found : real + "/" + part;
        if (!makeOne(real, why)) return false;
    }
    folder = real;
    return true;
}
