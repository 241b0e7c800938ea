// The file model: every name beneath a folder handle, whatever was planted there (a link, a second
// name of an outside file, a pipe, a socket, an empty folder, another user's unreadable file), is
// replaced or cleared and never written through or waited on, and a folder with anything in it
// stays whole and refuses the file, with and without openat2; links above the folder are the
// system's and followed; names match without regard to case.
#include "platform/files/Folder.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/PlantedCases.h"
#include "tests/ScratchFolderTest.h"

namespace fs = std::filesystem;
using planted::Plant;

namespace {

constexpr const char* kOutsideBytes = "outside, never to be written";

class FolderTest : public ScratchFolderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        platform::setOpenat2ForTesting(GetParam());
        fs::create_directories(at("own"));
        fs::create_directories(at("outside"));
        planted::writeAll(outside(), kOutsideBytes);
    }
    void TearDown() override {
        platform::setOpenat2ForTesting(true);
        ScratchFolderTest::TearDown();
    }
    std::string outside() const { return at("outside/file"); }

    // Runs `check` as an ordinary player owning the scratch folder when the test runs as root (so
    // another user's file is really unreadable), else in this process. Its answer.
    bool asPlayer(const std::function<bool()>& check) {
        if (::geteuid() != 0) return check();
        // The scratch tree becomes the player's; the other user's file stays the other user's.
        (void)::lchown(root_.c_str(), planted::kPlayerUser, planted::kPlayerUser);
        for (const auto& e : fs::recursive_directory_iterator(root_)) {
            struct stat st {};
            if (::lstat(e.path().c_str(), &st) == 0 && st.st_uid == planted::kOtherUser) continue;
            (void)::lchown(e.path().c_str(), planted::kPlayerUser, planted::kPlayerUser);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(planted::kPlayerUser) != 0 || ::setuid(planted::kPlayerUser) != 0) ::_exit(2);
            ::_exit(check() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_P(FolderTest, WhatIsPlantedAtAFileNameIsReplacedNeverWrittenThroughOrWaitedOn) {
    for (const Plant p : planted::kAll) {
        SCOPED_TRACE(planted::nameOf(p));
        const std::string name = std::string("own/") + planted::nameOf(p);
        int socketFd = -1;
        ASSERT_TRUE(planted::plant(p, at(name), outside(), &socketFd));
        const planted::PipeWatchdog watchdog(at(name));
        testing::internal::CaptureStderr();
        const bool ok = asPlayer([&] {
            const platform::Folder own = platform::Folder::open(at("own"));
            std::vector<uint8_t> read;
            // Never read through, never waited on: each is refused at once.
            if (own.readFile(planted::nameOf(p), read, 1 << 20) && p != Plant::HardLink) return false;
            const std::string bytes = "ours";
            // A folder with anything in it may hold the player's own files: it refuses the file.
            if (p == Plant::Folder)
                return !own.replaceFile(planted::nameOf(p), bytes.data(), bytes.size()) && errno == ENOTEMPTY &&
                       own.kindOf(planted::nameOf(p)) == platform::EntryKind::Folder;
            return own.replaceFile(planted::nameOf(p), bytes.data(), bytes.size()) &&
                   own.kindOf(planted::nameOf(p)) == platform::EntryKind::File;
        });
        const std::string said = testing::internal::GetCapturedStderr();
        if (socketFd >= 0) ::close(socketFd);
        EXPECT_TRUE(ok);
        EXPECT_EQ(planted::readAll(outside()), kOutsideBytes);
        if (p == Plant::Folder) {
            EXPECT_TRUE(planted::folderKept(at(name)));
            EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
            EXPECT_NE(said.find(at(name)), std::string::npos) << said;
        } else {
            EXPECT_EQ(planted::readAll(at(name)), "ours");
            EXPECT_EQ(said.find(planted::kFolderLeftLine), std::string::npos) << said;
        }
        EXPECT_FALSE(fs::exists(at(name + ".tmp")));
    }
}

// A rename onto a folder: an empty one makes way, one with anything in it stays whole, the rename is
// refused and a line names it; the file renamed stays where it was.
TEST_P(FolderTest, ARenameOntoAFolderTakesOnlyAnEmptyOne) {
    for (const Plant p : {Plant::Folder, Plant::EmptyFolder}) {
        SCOPED_TRACE(planted::nameOf(p));
        fs::remove_all(at("own"));
        fs::create_directories(at("own"));
        planted::writeAll(at("own/Ombrisk.dll.new"), "new");
        ASSERT_TRUE(planted::plant(p, at("own/Ombrisk.dll"), outside()));
        const platform::Folder own = platform::Folder::open(at("own"));
        testing::internal::CaptureStderr();
        const bool renamed = own.rename("Ombrisk.dll.new", "Ombrisk.dll");
        const int error = errno;
        const std::string said = testing::internal::GetCapturedStderr();
        if (p == Plant::Folder) {
            EXPECT_FALSE(renamed);
            EXPECT_EQ(error, ENOTEMPTY);
            EXPECT_TRUE(planted::folderKept(at("own/Ombrisk.dll")));
            EXPECT_EQ(planted::readAll(at("own/Ombrisk.dll.new")), "new");
            EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
        } else {
            EXPECT_TRUE(renamed);
            EXPECT_EQ(planted::readAll(at("own/Ombrisk.dll")), "new");
            EXPECT_FALSE(fs::exists(at("own/Ombrisk.dll.new")));
        }
    }
}

// Where a folder of ours belongs (Update/, Backup/), whatever else stands there is never entered
// nor written beneath, and a line says what blocks.
TEST_P(FolderTest, WhatIsPlantedAtAFolderNameBlocksWritesBeneathItWithALine) {
    for (const Plant p : planted::kAll) {
        if (p == Plant::Folder || p == Plant::EmptyFolder) continue;
        SCOPED_TRACE(planted::nameOf(p));
        fs::create_directories(at("outside/dir"));
        const std::string name = std::string("own/") + planted::nameOf(p);
        int socketFd = -1;
        if (p == Plant::SymbolicLink)
            fs::create_directory_symlink(at("outside/dir"), at(name));
        else
            ASSERT_TRUE(planted::plant(p, at(name), outside(), &socketFd));
        const planted::PipeWatchdog watchdog(at(name));
        const auto before = fs::symlink_status(at(name)).type();
        testing::internal::CaptureStderr();
        const bool ok = asPlayer([&] {
            const platform::Folder own = platform::Folder::open(at("own"));
            if (own.sub(planted::nameOf(p)).valid()) return false;
            const std::string bytes = "staged";
            return !own.replaceFile(std::string(planted::nameOf(p)) + "/Ombrisk.dll", bytes.data(), bytes.size());
        });
        const std::string said = testing::internal::GetCapturedStderr();
        if (socketFd >= 0) ::close(socketFd);
        EXPECT_TRUE(ok);
        EXPECT_NE(said.find("where a folder of ours belongs"), std::string::npos) << said;
        EXPECT_EQ(fs::symlink_status(at(name)).type(), before);
        EXPECT_TRUE(fs::is_empty(at("outside/dir")));
        EXPECT_EQ(planted::readAll(outside()), kOutsideBytes);
    }
}

TEST_P(FolderTest, NothingBeneathALinkedFolderIsReachedButLinksAboveTheHandleAreTheSystems) {
    fs::create_directories(at("real/home/data"));
    fs::create_directory_symlink(at("real/home"), at("linkedhome"));
    fs::create_directory_symlink(at("outside"), at("real/home/data/Backup"));
    const platform::Folder data = platform::Folder::open(at("linkedhome/data"));
    ASSERT_TRUE(data.valid());
    EXPECT_FALSE(data.sub("Backup").valid());
    EXPECT_FALSE(data.isFile("Backup/file"));
    std::vector<uint8_t> read;
    EXPECT_FALSE(data.readFile("Backup/file", read, 1 << 20));
    EXPECT_FALSE(data.clear("Backup/file"));
    const std::string bytes = "backup";
    EXPECT_FALSE(data.replaceFile("Backup/Ombrisk.dll", bytes.data(), bytes.size()));
    EXPECT_FALSE(data.rename("Update.dll", "Backup/Ombrisk.dll"));
    EXPECT_EQ(planted::readAll(outside()), kOutsideBytes);
    EXPECT_FALSE(fs::exists(at("outside/Ombrisk.dll")));
    // The linked home above the handle is followed: a real folder beneath it takes the file.
    ASSERT_TRUE(data.replaceFile("Update/Ombrisk.dll", bytes.data(), bytes.size()));
    EXPECT_EQ(planted::readAll(at("real/home/data/Update/Ombrisk.dll")), "backup");
    EXPECT_FALSE(data.sub("../outside").valid()) << "never above the handle";
}

TEST_P(FolderTest, NamesTakeEitherSeparatorAndAnyCase) {
    fs::create_directories(at("own/Update"));
    planted::writeAll(at("own/Update/Kelvane.dat"), "pack");
    const platform::Folder own = platform::Folder::open(at("own"));
    std::vector<uint8_t> read;
    ASSERT_TRUE(own.readFile("update\\KELVANE.DAT", read, 100));
    EXPECT_EQ(std::string(read.begin(), read.end()), "pack");
    EXPECT_EQ(own.realName("UPDATE/kelvane.dat"), "Update/Kelvane.dat");
    const std::string bytes = "new";
    ASSERT_TRUE(own.replaceFile("UPDATE\\kelvane.dat", bytes.data(), bytes.size()));
    EXPECT_EQ(planted::readAll(at("own/Update/Kelvane.dat")), "new");
    EXPECT_FALSE(fs::exists(at("own/UPDATE")));
}

// The folders a write makes on its way to a name hold the player's files: they are the owner's
// alone, whichever write makes them.
TEST_P(FolderTest, FoldersMadeOnTheWayToANameAreTheOwnersAlone) {
    const platform::Folder own = platform::Folder::open(at("own"));
    const std::string bytes = "made";
    const struct {
        const char* top;
        std::function<bool(const std::string&)> write;
    } writes[] = {
        {"Replaced", [&](const std::string& name) { return own.replaceFile(name, bytes.data(), bytes.size()); }},
        {"New", [&](const std::string& name) { return own.writeNew(name, bytes.data(), bytes.size()); }},
        {"Renamed", [&](const std::string& name) {
             return own.writeNew("from.dat", bytes.data(), bytes.size()) && own.rename("from.dat", name);
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.top);
        const std::string top = w.top;
        ASSERT_TRUE(w.write(top + "/Inner/file.dat"));
        EXPECT_EQ(planted::readAll(at("own/" + top + "/Inner/file.dat")), "made");
        for (const std::string& folder : {top, top + "/Inner"})
            EXPECT_EQ(fs::status(at("own/" + folder)).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
}

// A large file goes to the disk a block (1 MiB) at a time as it is written: whatever its size
// against the blocks, every byte lands in its place, in a new file as in a replaced one.
TEST_P(FolderTest, AFileWrittenBlockByBlockIsWholeAtEverySize) {
    const platform::Folder own = platform::Folder::open(at("own"));
    constexpr size_t kBlock = size_t{1} << 20;
    for (const size_t size : {size_t{0}, size_t{1}, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock, 3 * kBlock + 12345}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 8);
        ASSERT_TRUE(own.writeNew("new.dat", bytes.data(), bytes.size()));
        planted::writeAll(at("own/replaced.dat"), "the previous file");
        ASSERT_TRUE(own.replaceFile("replaced.dat", bytes.data(), bytes.size()));
        EXPECT_TRUE(planted::readAll(at("own/new.dat")) == bytes);
        EXPECT_TRUE(planted::readAll(at("own/replaced.dat")) == bytes);
        fs::remove(at("own/new.dat"));
    }
}

// A folder the system arranges is made with every missing folder above it, and opened as it is
// when it is there already.
TEST_P(FolderTest, AFolderOpenedMadeIsMadeWithTheMissingFoldersAbove) {
    for (const char* name : {"own", "own/One", "own/Two/Three/Four"}) {
        EXPECT_TRUE(platform::Folder::openMade(at(name), 0755).valid()) << name;
        EXPECT_TRUE(fs::is_directory(at(name))) << name;
    }
}

TEST_P(FolderTest, ATakenTemporaryNameIsClearedOrPassedBy) {
    for (const Plant p : planted::kAll) {
        SCOPED_TRACE(planted::nameOf(p));
        fs::remove_all(at("own"));
        fs::create_directories(at("own"));
        ASSERT_TRUE(planted::plant(p, at("own/f.cfg.tmp"), outside()));
        const planted::PipeWatchdog watchdog(at("own/f.cfg.tmp"));
        const platform::Folder own = platform::Folder::open(at("own"));
        std::string made;
        const int kept = own.createNew("f.cfg", ".tmp", false, made);
        ASSERT_GE(kept, 0);
        ::close(kept);
        EXPECT_NE(made, "f.cfg.tmp") << "passed by";
        if (p == Plant::Folder) {
            // Not cleared to free the name: what is in it may be the player's.
            testing::internal::CaptureStderr();
            EXPECT_LT(own.createNew("f.cfg", ".tmp", true, made), 0);
            EXPECT_EQ(errno, ENOTEMPTY);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
            EXPECT_TRUE(planted::folderKept(at("own/f.cfg.tmp")));
            continue;
        }
        const int fd = own.createNew("f.cfg", ".tmp", true, made);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
        EXPECT_EQ(made, "f.cfg.tmp");
        EXPECT_EQ(planted::readAll(at("own/f.cfg.tmp")), "x");
        EXPECT_EQ(planted::readAll(outside()), kOutsideBytes);
    }
}

// The name a new file was made at, beneath a folder too, is the name its caller finishes it by
// (renames it, clears it): a unique one beside a taken name as well as the usual one.
TEST_P(FolderTest, ANewFileBeneathAFolderIsToldByTheNameItWasMadeAt) {
    plant("own/Sub/taken.cfg.tmp");
    const platform::Folder own = platform::Folder::open(at("own"));
    const struct {
        const char* name;
        const char* made;  // the name made, up to its unique ending
    } cases[] = {
        {"Sub/free.cfg", "Sub/free.cfg.tmp"},
        {"Sub/taken.cfg", "Sub/taken.cfg.tmp."},
        {"New/Deeper/free.cfg", "New/Deeper/free.cfg.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string made;
        const int fd = own.createNew(c.name, ".tmp", false, made);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
        EXPECT_EQ(made.rfind(c.made, 0), 0u) << made;
        EXPECT_EQ(planted::readAll(at("own/" + made)), "x");
        ASSERT_TRUE(own.clear(made));
        EXPECT_FALSE(fs::exists(at("own/" + made)));
    }
    EXPECT_EQ(planted::readAll(at("own/Sub/taken.cfg.tmp")), "x");
}

// Descriptors this process holds now.
size_t openDescriptors() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

TEST_P(FolderTest, EveryFolderHandleGivesBackItsDescriptor) {
    plant("own/deep/er/file.txt");
    const size_t before = openDescriptors();
    for (int i = 0; i < 200; ++i) {
        platform::Folder own = platform::Folder::open(at("own"));
        ASSERT_TRUE(own.valid());
        platform::Folder deep = own.sub("deep/er");
        ASSERT_TRUE(deep.valid());
        std::string leaf;
        platform::Folder holder = platform::Folder::holding(at("own/deep/er/file.txt"), leaf);
        ASSERT_TRUE(holder.valid());
        // A handle moved from, and one moved over another, leave one descriptor each.
        platform::Folder moved(std::move(deep));
        moved = std::move(holder);
        EXPECT_TRUE(own.isFile("deep/er/file.txt"));
        EXPECT_EQ(own.realName("DEEP/ER/FILE.TXT"), "deep/er/file.txt");
    }
    EXPECT_EQ(openDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Lookups, FolderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openat2") : std::string("ComponentWalk");
                         });

// A sandbox whose system-call filter predates openat2 answers EPERM for it: every lookup then walks
// one component at a time, as on a kernel without it, and still follows no link beneath.
class FilteredOpenat2Test : public ScratchFolderTest {};

// Makes openat2 answer EPERM in this process from now on, as such a filter does.
bool refuseOpenat2() {
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program {};
    program.len = static_cast<unsigned short>(sizeof code / sizeof code[0]);
    program.filter = code;
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(FilteredOpenat2Test, NamesOfSeveralComponentsAreWalkedWhereOpenat2IsRefused) {
    fs::create_directories(at("own/Registry/Inner"));
    fs::create_directories(at("outside"));
    planted::writeAll(at("own/Registry/CurrentUser.txt"), "kept");
    planted::writeAll(at("outside/file"), kOutsideBytes);
    fs::create_directory_symlink(at("outside"), at("own/Cache"));
    // Each check in a child of its own: the filter cannot be taken off again.
    struct Case {
        const char* name;
        std::function<bool(const platform::Folder&)> check;
    };
    const std::string bytes = "stored";
    const std::vector<Case> cases = {
        {"a folder two deep", [](const platform::Folder& own) { return own.sub("Registry/Inner").valid(); }},
        {"a file two deep is read",
         [](const platform::Folder& own) {
             std::vector<uint8_t> read;
             return own.readFile("Registry/CurrentUser.txt", read, 100) && read.size() == 4;
         }},
        {"a file two deep is stored",
         [&](const platform::Folder& own) { return own.replaceFile("Registry/LocalMachine.txt", bytes.data(), bytes.size()); }},
        {"a new folder on the way is made",
         [&](const platform::Folder& own) { return own.replaceFile("Update/Pack/x.dat", bytes.data(), bytes.size()); }},
        {"a link beneath is still refused",
         [&](const platform::Folder& own) {
             return !own.sub("Cache").valid() && !own.replaceFile("Cache/file", bytes.data(), bytes.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const pid_t child = ::fork();
        if (child == 0) {
            if (!refuseOpenat2()) ::_exit(3);
            // The filter is in place: openat2 itself is refused.
            if (::syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) != -1 || errno != EPERM) ::_exit(4);
            const platform::Folder own = platform::Folder::open(at("own"));
            ::_exit(own.valid() && c.check(own) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(planted::readAll(at("own/Registry/LocalMachine.txt")), "stored");
    EXPECT_EQ(planted::readAll(at("own/Update/Pack/x.dat")), "stored");
    EXPECT_EQ(planted::readAll(at("outside/file")), kOutsideBytes);
    EXPECT_FALSE(fs::exists(at("outside/file.tmp")));
}

}  // namespace
