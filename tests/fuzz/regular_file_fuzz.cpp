// Fuzz target: the regular-file open against whatever stands at a name. The bytes choose what is
// planted (nothing, a file, a folder, a named pipe, links of every kind), the open's flags and the
// name itself; the open must answer a regular file or refuse, never wait on a pipe, never empty
// anything but a regular file it opened, and never write through a link where links are refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzGuards.h"
#include "platform/RegularFile.h"

namespace {

enum Planted : uint8_t { None, File, Folder, Pipe, LinkToFile, LinkToFolder, LinkToPipe, DanglingLink, LinkLoop, kKinds };

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzguard::EnterScratchFolder("regular_file_fuzz");
    if (size < 3)
        return 0;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        fs::remove_all(e.path(), ec);
    // A name of the bytes left, kept to one component inside the scratch folder.
    std::string name;
    for (size_t i = 3; i < size && name.size() < 200; ++i) {
        const char c = static_cast<char>(data[i]);
        name += c == '/' || c == '\0' ? '_' : c;
    }
    if (name.empty() || name == "." || name == "..")
        name = "target";
    const std::string path = folder + "/" + name;
    const std::string other = folder + "/" + (name == "other" ? "other2" : "other");
    const Planted kind = static_cast<Planted>(data[0] % kKinds);
    const std::string kept = "what the target of a link holds";
    switch (kind) {
    case None: break;
    case File: std::ofstream(path, std::ios::binary) << "planted"; break;
    case Folder: fs::create_directory(path, ec); break;
    case Pipe: (void)::mkfifo(path.c_str(), 0600); break;
    case LinkToFile:
        std::ofstream(other, std::ios::binary) << kept;
        fs::create_symlink(other, path, ec);
        break;
    case LinkToFolder:
        fs::create_directory(other, ec);
        fs::create_symlink(other, path, ec);
        break;
    case LinkToPipe:
        (void)::mkfifo(other.c_str(), 0600);
        fs::create_symlink(other, path, ec);
        break;
    case DanglingLink: fs::create_symlink(other, path, ec); break;
    case LinkLoop: fs::create_symlink(path, path, ec); break;
    default: break;
    }
    static const int kAccess[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    int flags = kAccess[data[1] % 3];
    if (data[1] & 0x04) flags |= O_CREAT;
    if (data[1] & 0x08) flags |= O_TRUNC;
    if (data[1] & 0x10) flags |= O_APPEND;
    if (data[1] & 0x20) flags |= O_NOFOLLOW;
    const bool stream = (data[2] & 1) != 0;
    static const char* kModes[] = {"r", "rb", "w", "wb", "a", "r+", "w+", "a+"};
    const char* mode = kModes[(data[2] >> 1) % 8];

    int fd = -1;
    std::FILE* f = nullptr;
    if (stream) {
        f = platform::openRegularStream(path, mode);
        if (f)
            fd = ::fileno(f);
    } else {
        fd = platform::openRegularFile(path, flags);
    }
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            std::abort();
        // Links are refused where asked: what was opened is no link's target.
        if (!stream && (flags & O_NOFOLLOW) && (kind == LinkToFile || kind == DanglingLink))
            std::abort();
    }
    if (f)
        std::fclose(f);
    else if (fd >= 0)
        ::close(fd);
    // Nothing but a regular file is ever made at the name, and a pipe or folder stays as it was.
    struct stat after {};
    if (::lstat(path.c_str(), &after) == 0) {
        if ((kind == Pipe && !S_ISFIFO(after.st_mode)) || (kind == Folder && !S_ISDIR(after.st_mode)))
            std::abort();
    }
    if (kind == LinkToFile && !stream && (flags & O_NOFOLLOW) && Contents(other) != kept)
        std::abort();
    return 0;
}
