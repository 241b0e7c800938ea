// Regular-file opens and new temporary files: what each kind of thing at a path gets, and that a
// named pipe is never opened, a link never followed where refused, nothing planted ever written.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/FifoOpenWatch.h"

namespace fs = std::filesystem;

namespace {

// A relative path under the working directory, wiped and rebuilt around every test.
constexpr const char* kRoot = "regular_file_fixture";

std::string at(const char* name) { return std::string(kRoot) + "/" + name; }

// Reads the whole file as bytes; a path that cannot be opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RegularFile : public ::testing::Test {
protected:
    // Each test starts from a fresh tree: a folder, "file" holding "abc", "victim" holding "keep",
    // a link named "link" pointing to "file", and a socket node made by binding a Unix socket.
    void SetUp() override {
        fs::remove_all(kRoot);
        fs::create_directories(at("folder"));
        std::ofstream(at("file")) << "abc";
        std::ofstream(at("victim")) << "keep";
        // The link target is relative, so it resolves against the link's own folder.
        fs::create_symlink("file", at("link"));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", at("socket").c_str());
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    // Closing the socket does not remove its node; remove_all does.
    void TearDown() override {
        if (socket_ >= 0) ::close(socket_);
        fs::remove_all(kRoot);
    }
    int socket_ = -1;
};

// For each kind of path, the table says which open modes must succeed. A link is followed on a
// plain read and on create, but refused with O_NOFOLLOW. A missing path opens only when O_CREAT
// can make it.
TEST_F(RegularFile, OpensOnlyRegularFiles) {
    const struct {
        const char* name;
        const char* path;
        bool pipe;
        bool read;        // O_RDONLY
        bool noFollow;    // O_RDONLY | O_NOFOLLOW
        bool create;      // O_WRONLY | O_CREAT
    } cases[] = {
        {"regular file", "file", false, true, true, true},
        {"named pipe", "pipe", true, false, false, false},
        {"folder", "folder", false, false, false, false},
        {"socket", "socket", false, false, false, false},
        {"link to a regular file", "link", false, true, false, true},
        {"missing", "missing", false, false, false, true},
    };
    for (const auto& c : cases) {
        // A writer waits at the pipe, so an open of it is served and seen, never stuck.
        std::unique_ptr<FifoOpenWatch> watch;
        // Only the pipe case needs a FIFO, and the watch makes it.
        if (c.pipe) {
            watch = std::make_unique<FifoOpenWatch>(at(c.path));
            ASSERT_TRUE(watch->Made()) << c.name;
        }
        const struct {
            const char* what;
            int flags;
            bool expected;
        } opens[] = {
            {"read", O_RDONLY, c.read},
            {"read without links", O_RDONLY | O_NOFOLLOW, c.noFollow},
            {"create", O_WRONLY | O_CREAT, c.create},
        };
        for (const auto& o : opens) {
            const int fd = platform::openRegularFile(at(c.path), o.flags);
            EXPECT_EQ(fd >= 0, o.expected) << c.name << ", " << o.what;
            if (fd < 0) continue;
            struct stat st {};
            // Every descriptor handed back must be a regular file, in blocking mode and
            // close-on-exec, whatever the caller's flags asked for.
            EXPECT_TRUE(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) << c.name << ", " << o.what;
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.name << ", " << o.what << ": still non-blocking";
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.name << ", " << o.what;
            ::close(fd);
        }
        // A true answer means some open reached the pipe, even if it then failed.
        if (watch) EXPECT_FALSE(watch->StopAndAskOpened()) << c.name << ": the pipe was opened";
    }
    // O_CREAT without O_TRUNC on the existing file leaves its bytes alone.
    EXPECT_EQ(contents(at("file")), "abc");
}

// Opening with "rb" reports the size, 3. "ab" through the link appends to "file", giving "abcd",
// and "wb" empties it. A bad mode or a character device fails with EINVAL, unless CharacterDevices
// is asked for. A folder stays refused even then.
TEST_F(RegularFile, StreamsTruncateOnlyRegularFilesAndLetDevicesThroughWhenAsked) {
    uint64_t size = 0;
    std::FILE* f = platform::openRegularStream(at("file"), "rb", &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(size, 3u);
    std::fclose(f);
    f = platform::openRegularStream(at("link"), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("d", f);
    std::fclose(f);
    EXPECT_EQ(contents(at("file")), "abcd");
    f = platform::openRegularStream(at("file"), "wb", &size);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(contents(at("file")), "");
    // errno is read straight after each failed call, before anything can overwrite it.
    EXPECT_EQ(platform::openRegularStream(at("file"), "z"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(platform::openRegularStream("/dev/null", "wb"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    f = platform::openRegularStream("/dev/null", "wb", nullptr, platform::AlsoAccept::CharacterDevices);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(platform::openRegularStream(at("folder"), "wb", nullptr, platform::AlsoAccept::CharacterDevices),
              nullptr);
}

// createTempBeside always makes a new regular file named after target plus the suffix. With PassBy
// it moves to another name that starts with the usual one and leaves the planted entry alone. With
// Replace it takes the usual name, except over a folder, where it fails and empties path.
TEST_F(RegularFile, TemporaryFilesAreAlwaysNew) {
    enum class Planted { Nothing, File, Link, Pipe, Folder };
    const struct {
        const char* name;
        Planted planted;
        platform::TakenName taken;
        bool made;
        bool usualName;  // the new file has the usual name
    } cases[] = {
        {"free, passing by", Planted::Nothing, platform::TakenName::PassBy, true, true},
        {"file, passing by", Planted::File, platform::TakenName::PassBy, true, false},
        {"link, passing by", Planted::Link, platform::TakenName::PassBy, true, false},
        {"pipe, passing by", Planted::Pipe, platform::TakenName::PassBy, true, false},
        {"folder, passing by", Planted::Folder, platform::TakenName::PassBy, true, false},
        {"free, replacing", Planted::Nothing, platform::TakenName::Replace, true, true},
        {"file, replacing", Planted::File, platform::TakenName::Replace, true, true},
        {"link, replacing", Planted::Link, platform::TakenName::Replace, true, true},
        {"pipe, replacing", Planted::Pipe, platform::TakenName::Replace, true, true},
        {"folder, replacing", Planted::Folder, platform::TakenName::Replace, false, false},
    };
    const std::string target = at("target");
    const std::string usual = target + ".tmp";
    for (const auto& c : cases) {
        // Clears the usual name and every "target.tmp." variant, so each case starts with nothing
        // left from the one before.
        fs::remove_all(kRoot + std::string("/target.tmp"));
        for (const auto& e : fs::directory_iterator(kRoot))
            if (e.path().filename().string().starts_with("target.tmp.")) fs::remove_all(e.path());
        switch (c.planted) {
        case Planted::Nothing: break;
        case Planted::File: std::ofstream(usual) << "left"; break;
        // If the new file were written through this link, "victim" would lose "keep", which is
        // checked below.
        case Planted::Link: fs::create_symlink("victim", usual); break;
        // A FIFO at the usual name must be passed by or replaced, never opened.
        case Planted::Pipe: ASSERT_EQ(::mkfifo(usual.c_str(), 0644), 0) << c.name; break;
        case Planted::Folder: fs::create_directory(usual); break;
        }
        // A non-empty start value shows that a failure clears path rather than leaving it as it
        // was.
        std::string path = "stale";
        const int fd = platform::createTempBeside(target, ".tmp", c.taken, path);
        EXPECT_EQ(fd >= 0, c.made) << c.name;
        if (fd < 0) {
            EXPECT_TRUE(path.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(path == usual, c.usualName) << c.name << ": " << path;
        EXPECT_TRUE(path.starts_with(usual)) << c.name << ": " << path;
        EXPECT_EQ(::write(fd, "new", 3), 3) << c.name;
        ::close(fd);
        struct stat st {};
        // lstat rather than stat, so a link left at path shows as a link, not as its target.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        EXPECT_EQ(contents(path), "new") << c.name;
        EXPECT_EQ(contents(at("victim")), "keep") << c.name;
        // Passing by leaves what stood at the usual name as it was.
        if (c.taken == platform::TakenName::PassBy && c.planted != Planted::Nothing) {
            ASSERT_EQ(::lstat(usual.c_str(), &st), 0) << c.name;
            // Checks that each planted kind is still there and unchanged in kind; a planted file
            // must also keep its "left" contents.
            const bool same = c.planted == Planted::File     ? S_ISREG(st.st_mode) && contents(usual) == "left"
                              : c.planted == Planted::Link   ? S_ISLNK(st.st_mode)
                              : c.planted == Planted::Pipe   ? S_ISFIFO(st.st_mode)
                                                             : S_ISDIR(st.st_mode);
            EXPECT_TRUE(same) << c.name;
        }
    }
}

}  // namespace
