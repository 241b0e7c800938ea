// Builds an ".apk" pack from a folder: every regular file below it, keyed by the prefix and its
// relative path ("Pelmo/sprites/cursor.spr"), in sorted order so builds are reproducible.
//
//   packer <folder> <prefix> <pack file>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolUsage.h"
#include "engine/files/PackFile.h"

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: packer <folder> <prefix> <pack file>\n";
    if (const int status = toolusage::answer(argc, argv, 1, kUsage); status >= 0) return status;
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<pack::Source> sources;
    std::string why;
    if (!pack::collectFolder(argv[1], argv[2], sources, why) || !pack::writePack(argv[3], sources, why)) {
        std::fprintf(stderr, "packer: %s\n", why.c_str());
        return 1;
    }
    std::printf("packer: %zu files into %s\n", sources.size(), argv[3]);
    return 0;
}
