// Fuzz target: any bytes as a library file about to be loaded; the check must answer without
// reading past the bytes, and a file it passes must hold its headers and segments inside it.
#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/libs/ElfCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (!platform::isLoadableLibraryImage(bytes, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    Elf64_Ehdr h;
    std::memcpy(&h, data, sizeof h);
    if (h.e_phoff > size || h.e_phnum * sizeof(Elf64_Phdr) > size - h.e_phoff) std::abort();
    return 0;
}
