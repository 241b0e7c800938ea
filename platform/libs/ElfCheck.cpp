// Checks an ELF shared object's headers and segment bounds against the file's real length.
#include "platform/libs/ElfCheck.h"

#include <elf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/RegularFile.h"

namespace platform {
namespace {

bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// Where the checked bytes come from: a buffer in memory, or a file read only where the headers are.
class Bytes {
public:
    virtual ~Bytes() = default;
    virtual uint64_t size() const = 0;
    // Copies [offset, offset + length) out; the caller has checked that it lies inside.
    virtual bool copy(uint64_t offset, void* out, size_t length) const = 0;
};

class MemoryBytes final : public Bytes {
public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    bool copy(uint64_t offset, void* out, size_t length) const override {
        std::memcpy(out, bytes_.data() + offset, length);
        return true;
    }

private:
    std::string_view bytes_;
};

class FileBytes final : public Bytes {
public:
    FileBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const override { return size_; }
    bool copy(uint64_t offset, void* out, size_t length) const override {
        auto* to = static_cast<char*>(out);
        while (length > 0) {
            const ssize_t n = ::pread(fd_, to, length, static_cast<off_t>(offset));
            if (n <= 0) return false;
            to += n;
            offset += static_cast<uint64_t>(n);
            length -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

// True when [offset, offset + count * size) lies inside the file without overflowing.
bool inside(uint64_t fileSize, uint64_t offset, uint64_t count, uint64_t size) {
    if (size != 0 && count > UINT64_MAX / size) return false;
    const uint64_t length = count * size;
    return offset <= fileSize && length <= fileSize - offset;
}

// Fields are copied out, never read through a pointer into the bytes (they need not be aligned).
// Only the file header and the program header table are read: every other bound is checked
// against the length alone, so a library of any size costs a few hundred bytes of reading.
bool check(const Bytes& bytes, std::string* why) {
    const uint64_t size = bytes.size();
    if (size < sizeof(Elf64_Ehdr)) return fail(why, "shorter than an ELF header");
    Elf64_Ehdr eh;
    if (!bytes.copy(0, &eh, sizeof eh)) return fail(why, "cannot be read");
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
    std::vector<Elf64_Phdr> table(eh.e_phnum);
    if (!bytes.copy(eh.e_phoff, table.data(), table.size() * sizeof(Elf64_Phdr))) return fail(why, "cannot be read");
    bool loadable = false;
    for (const Elf64_Phdr& ph : table) {
        if (ph.p_type != PT_LOAD && ph.p_type != PT_DYNAMIC) continue;
        if (ph.p_type == PT_LOAD) loadable = true;
        if (!inside(size, ph.p_offset, 1, ph.p_filesz)) return fail(why, "a segment lies past the end (file cut short)");
        if (ph.p_type == PT_LOAD && ph.p_filesz > ph.p_memsz) return fail(why, "a segment is larger on file than in memory");
    }
    if (!loadable) return fail(why, "no loadable segment");
    return true;
}

}  // namespace

bool isLoadableLibraryImage(std::string_view bytes, std::string* why) { return check(MemoryBytes(bytes), why); }

bool isLoadableLibraryFile(const std::string& path, std::string* why) {
    // Regular files only: a named pipe at the library's name would hold the game for ever.
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) return fail(why, errno == EINVAL ? "cannot be read" : "cannot be opened");
    const bool ok = isLoadableLibraryDescriptor(fd, why);
    ::close(fd);
    return ok;
}

bool isLoadableLibraryDescriptor(int fd, std::string* why) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(why, "cannot be read");
    return check(FileBytes(fd, static_cast<uint64_t>(st.st_size)), why);
}

}  // namespace platform
