// A working copy of the generated library folder, and the walks over its files.
#pragma once

#include <string>
#include <vector>

namespace sfgen_test {

// Copies the generated library folder into the test's scratch folder and makes it the current
// folder, as the library's own calls do; the destructor leaves it, unmounts every pack and
// relocates the lists back.
class LibraryFolder {
public:
    LibraryFolder();
    ~LibraryFolder();
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;
    // Mounts "Application.dat" and "Channel.dat" as the start-up does and relocates every list.
    void MountPacks();
    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

// Every file below a folder, as paths relative to it, in sorted order.
std::vector<std::string> FilesBelow(const std::string& folder);
// The library's text object files: records, forms, fonts, lists and skins.
bool IsTextObjectFile(const std::string& relative);
std::string ReadBytes(const std::string& path);

}  // namespace sfgen_test
