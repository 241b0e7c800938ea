// The things a file test plants at a name where the program's own file belongs: a symbolic link
// and a second (hard) name of a file outside, a named pipe, a socket, a folder with a file in it,
// an empty folder, and a file of another user that the player cannot read. Each case keeps the
// outside file's bytes, so a test can check byte for byte that nothing was written through the
// name; the folder's file is checked the same way, since a folder with anything in it is never
// cleared to make room for a file.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace planted {

enum class Plant { SymbolicLink, HardLink, NamedPipe, Socket, Folder, EmptyFolder, UnreadableFile };

inline const char* nameOf(Plant p) {
    switch (p) {
    case Plant::SymbolicLink: return "symbolic link";
    case Plant::HardLink: return "hard link";
    case Plant::NamedPipe: return "named pipe";
    case Plant::Socket: return "socket";
    case Plant::Folder: return "folder";
    case Plant::EmptyFolder: return "empty folder";
    case Plant::UnreadableFile: return "unreadable file of another user";
    }
    return "?";
}

inline constexpr Plant kAll[] = {Plant::SymbolicLink, Plant::HardLink,    Plant::NamedPipe,     Plant::Socket,
                                 Plant::Folder,       Plant::EmptyFolder, Plant::UnreadableFile};

// What the file model says when a folder with anything in it stands at a file's name: it stays,
// and the file is not written.
inline constexpr const char* kFolderLeftLine = "where a file of ours belongs; it is left as it is, and the file is not written";

// The user the unreadable file belongs to when the test runs as root (nobody's usual id).
inline constexpr uid_t kOtherUser = 65534;
// The ordinary user a root test run checks unreadable files as.
inline constexpr uid_t kPlayerUser = 65533;

// The bytes of the file at `path`; empty when it is missing or anything but a file. Never waits: a
// pipe left in place by the code under test is opened without blocking and not read, so the check
// after it fails at once rather than hanging to the test's time-out.
inline std::string readAll(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return "";
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            bytes.append(chunk, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

// True when the folder planted at `at` still holds its file, byte for byte.
inline bool folderKept(const std::string& at) {
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::symlink_status(at, ec)) &&
           readAll(at + "/inside/kept.txt") == "inside";
}

inline void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Plants `what` at `at`; `outside` is a file outside every folder of the program, which the link
// and the hard link lead to. A socket's path is bound, and the descriptor kept in `socketFd`
// (closed by the caller) so the socket stays a live one. False when the plant cannot be made.
inline bool plant(Plant what, const std::string& at, const std::string& outside, int* socketFd = nullptr) {
    std::error_code ec;
    switch (what) {
    case Plant::SymbolicLink: std::filesystem::create_symlink(outside, at, ec); return !ec;
    case Plant::HardLink: return ::link(outside.c_str(), at.c_str()) == 0;
    case Plant::NamedPipe: return ::mkfifo(at.c_str(), 0644) == 0;
    case Plant::Socket: {
        // Bound by its name within its folder: a scratch folder's whole path may be longer than a
        // socket address holds.
        const std::filesystem::path where(at);
        const std::string leaf = where.filename().string();
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (leaf.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, leaf.c_str(), leaf.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool bound = back >= 0 && ::chdir(where.parent_path().c_str()) == 0 &&
                           ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(fd, 1) == 0;
        if (back >= 0) {
            if (::fchdir(back) != 0) {}
            ::close(back);
        }
        if (!bound) {
            ::close(fd);
            return false;
        }
        if (socketFd)
            *socketFd = fd;
        else
            ::close(fd);
        return true;
    }
    case Plant::Folder:
        std::filesystem::create_directories(at + "/inside", ec);
        writeAll(at + "/inside/kept.txt", "inside");
        return !ec;
    case Plant::EmptyFolder: std::filesystem::create_directory(at, ec); return !ec;
    case Plant::UnreadableFile:
        writeAll(at, "another user's bytes");
        // As root the file goes to another user and the check runs as an ordinary one; as an
        // ordinary user a file with no read permission stands for it.
        if (::geteuid() == 0 && ::chown(at.c_str(), kOtherUser, kOtherUser) != 0) return false;
        return ::chmod(at.c_str(), ::geteuid() == 0 ? 0600 : 0000) == 0;
    }
    return false;
}

// While it lives, whoever waits on a pipe at `at` (opening it to read, or reading it) is let go: it
// opens the pipe as a writer whenever a reader has it open and closes it again at once, so the
// reader sees an empty pipe's end. Code that wrongly waits on a planted pipe then fails its check
// at once instead of hanging to the test's time-out. Whatever else stands at the name is left alone.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string at) : m_at(std::move(at)), m_thread([this] { Run(); }) {}
    ~PipeWatchdog() {
        m_stop = true;
        m_thread.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

private:
    void Run() {
        while (!m_stop) {
            // Fails with ENXIO while no reader has the pipe open; never waits.
            const int fd = ::open(m_at.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string m_at;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace planted
