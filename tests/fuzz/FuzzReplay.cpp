// Replays files through a fuzz target without libFuzzer: each argument is a file or a folder of
// files, fed to LLVMFuzzerTestOneInput one by one. Used where the compiler has no libFuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the file's size, so a read past the end is caught by the sanitizer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(p, ec))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) count += replay(f);
        } else if (std::filesystem::is_regular_file(p, ec)) {
            count += replay(p);
        }
    }
    // The empty input is always worth one call; like libFuzzer, never with a null pointer.
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    // On the standard error: the standard output is the target's, and some targets must keep it empty.
    std::fprintf(stderr, "replayed %d inputs\n", count);
    return 0;
}
