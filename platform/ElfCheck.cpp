// Checks an ELF shared object's headers and segment bounds against the file's real length.
#include "platform/ElfCheck.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// Fields are copied out, never read through a pointer into the buffer (it need not be aligned).
template <typename T>
T read(std::string_view bytes, uint64_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// True when [offset, offset + count * size) lies inside the file without overflowing.
bool inside(uint64_t fileSize, uint64_t offset, uint64_t count, uint64_t size) {
    if (size != 0 && count > UINT64_MAX / size) return false;
    const uint64_t length = count * size;
    return offset <= fileSize && length <= fileSize - offset;
}

}  // namespace

bool isLoadableLibraryImage(std::string_view bytes, std::string* why) {
    const uint64_t size = bytes.size();
    if (size < sizeof(Elf64_Ehdr)) return fail(why, "shorter than an ELF header");
    const auto eh = read<Elf64_Ehdr>(bytes, 0);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return fail(why, "not an ELF file");
    if (eh.e_ident[EI_CLASS] != ELFCLASS64) return fail(why, "not a 64-bit ELF file");
    if (eh.e_ident[EI_DATA] != ELFDATA2LSB) return fail(why, "not a little-endian ELF file");
    if (eh.e_ident[EI_VERSION] != EV_CURRENT) return fail(why, "unknown ELF version");
    if (eh.e_type != ET_DYN) return fail(why, "not a shared object");
    if (eh.e_machine != EM_X86_64) return fail(why, "built for another processor");
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0) return fail(why, "no program headers");
    if (!inside(size, eh.e_phoff, eh.e_phnum, sizeof(Elf64_Phdr))) return fail(why, "program headers past the end");
    if (eh.e_shnum != 0) {
        if (eh.e_shentsize != sizeof(Elf64_Shdr)) return fail(why, "bad section header size");
        if (!inside(size, eh.e_shoff, eh.e_shnum, sizeof(Elf64_Shdr)))
            return fail(why, "section headers past the end (file cut short)");
    }
    bool loadable = false;
    for (uint16_t i = 0; i < eh.e_phnum; ++i) {
        const auto ph = read<Elf64_Phdr>(bytes, eh.e_phoff + static_cast<uint64_t>(i) * sizeof(Elf64_Phdr));
        if (ph.p_type != PT_LOAD && ph.p_type != PT_DYNAMIC) continue;
        if (ph.p_type == PT_LOAD) loadable = true;
        if (!inside(size, ph.p_offset, 1, ph.p_filesz)) return fail(why, "a segment lies past the end (file cut short)");
        if (ph.p_type == PT_LOAD && ph.p_filesz > ph.p_memsz) return fail(why, "a segment is larger on file than in memory");
    }
    if (!loadable) return fail(why, "no loadable segment");
    return true;
}

bool isLoadableLibraryFile(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return fail(why, "cannot be opened");
    // Read in one piece: a library is tens of megabytes, and a byte at a time it took seconds of
    // start-up (during which a stop signal waited).
    const std::streamoff size = in.tellg();
    if (size < 0) return fail(why, "cannot be read");
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return fail(why, "cannot be read");
    return isLoadableLibraryImage(bytes, why);
}

}  // namespace platform
