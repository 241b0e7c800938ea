// Fuzz target: any bytes as a library file on disk, as the library locator walks it: the check
// that reads only the file's headers must agree with the check of the whole image, and read
// nothing past the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzGuards.h"
#include "platform/libs/ElfCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzguard::EnterScratchFolder("elf_file_fuzz");
    if (size > (1u << 20)) return 0;
    const std::string path = folder + "/libfuzz.so.1";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    if (size && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);
    std::string fileWhy, imageWhy;
    const bool file = platform::isLoadableLibraryFile(path, &fileWhy);
    const bool image = platform::isLoadableLibraryImage(std::string_view(reinterpret_cast<const char*>(data), size), &imageWhy);
    if (file != image || (!file && fileWhy.empty())) std::abort();
    return 0;
}
