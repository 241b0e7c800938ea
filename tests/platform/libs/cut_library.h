// Copies of installed libraries cut short, as a failed copy or a full disk leaves them, for the
// tests of run-time binding.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/libs/SystemLibrary.h"

namespace fixtures {

// A copy of the installed `soname` holding the first `keep` of every `of` bytes, in the folder
// "cut" of the working folder under the same name; empty when the library is not installed.
inline std::string cutLibraryCopy(const char* soname, int keep = 1, int of = 2) {
    const std::string real = platform::locateSystemLibrary(soname);
    if (real.empty()) return std::string();
    std::ifstream in(real, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::string();
    std::filesystem::create_directories("cut");
    const std::string path = (std::filesystem::current_path() / "cut" / soname).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / static_cast<size_t>(of) * keep));
    return out ? path : std::string();
}

}  // namespace fixtures
