// The program's layout from its install marker, and the player's folders by the XDG rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/UserFolders.h"

namespace {

namespace fs = std::filesystem;

std::string here(const std::string& name) { return (fs::current_path() / name).string(); }

void writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets or clears environment variables for one test and puts them back after it.
class SavedEnv {
public:
    explicit SavedEnv(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            saved_.push_back({n, v ? v : "", v != nullptr});
            ::unsetenv(n);
        }
    }
    ~SavedEnv() {
        for (const auto& s : saved_) {
            if (s.set) ::setenv(s.name.c_str(), s.value.c_str(), 1);
            else ::unsetenv(s.name.c_str());
        }
    }

private:
    struct Entry {
        std::string name, value;
        bool set;
    };
    std::vector<Entry> saved_;
};

// Drops the capabilities that pass over permission bits from this thread while it lives (the tests
// may run as root).
class NoPermissionOverride {
public:
    NoPermissionOverride() {
        saved_ = ::syscall(SYS_capget, &header_, caps_) == 0;
        if (!saved_) return;
        __user_cap_data_struct dropped[2] = {caps_[0], caps_[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, dropped);
    }
    ~NoPermissionOverride() {
        if (saved_) ::syscall(SYS_capset, &header_, caps_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps_[2] = {};
    bool saved_ = false;
};

class InstallPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(here("tree"));
        fs::create_directories(here("tree/bin"));
        fs::create_directories(here("tree/share/pelmo"));
        fs::create_directories(here("tree/lib/pelmo/Ombrisk"));
    }
    platform::InstallPlaces read() {
        return platform::readInstallPlaces(here("tree/bin/"), "../share/pelmo", "../lib/pelmo/");
    }
};

TEST_F(InstallPlaces, TheMarkerTheInstallWroteMakesAnInstalledLayout) {
    writeText(here("tree/share/pelmo/pelmo-layout"), "installed\n");
    const platform::InstallPlaces p = read();
    EXPECT_EQ(p.layout, platform::Layout::Installed);
    EXPECT_EQ(p.program, here("tree/bin/"));
    // The folders come out plain, without the ".." the install rules reach them by.
    EXPECT_EQ(p.data, fs::canonical(here("tree/share/pelmo")).string() + "/");
    EXPECT_EQ(p.library, fs::canonical(here("tree/lib/pelmo")).string() + "/");
}

TEST_F(InstallPlaces, AnythingButTheMarkerIsARunFolder) {
    struct Case {
        const char* name;
        void (*plant)(const std::string& marker);
    };
    const Case cases[] = {
        {"no marker", [](const std::string&) {}},
        {"other text", [](const std::string& m) { writeText(m, "run folder\n"); }},
        {"the text and more", [](const std::string& m) { writeText(m, "installedx\n"); }},
        {"a folder", [](const std::string& m) { fs::create_directories(m); }},
        {"a named pipe", [](const std::string& m) { ::mkfifo(m.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.plant(here("tree/share/pelmo/pelmo-layout"));
        const platform::InstallPlaces p = read();
        EXPECT_EQ(p.layout, platform::Layout::RunFolder) << c.name;
        EXPECT_EQ(p.data, here("tree/bin/")) << c.name;
        EXPECT_EQ(p.library, here("tree/bin/")) << c.name;
    }
}

// The program's folders carry the name the program hands, as its window class does; a copy of this
// layer loaded into the same process (the storefront library's) reads the same name. Without one
// handed, the program's own file name, so no two programs share folders by default.
TEST(UserFolders, TheFolderNameIsTheOneTheProgramHands) {
    SavedEnv env({"HOME", "XDG_DATA_HOME", platform::kFolderNameVariable});
    ::setenv("HOME", "/home/p", 1);
    const std::string program = platform::programFile();
    std::string own = program.substr(program.rfind('/') + 1);
    for (char& c : own) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_FALSE(own.empty());
    struct Case {
        const char* handed;  // null: none handed
        std::string name;
    };
    const Case cases[] = {
        {nullptr, own},
        {"pelmo", "pelmo"},
        {"othergame", "othergame"},
        // No name that would leave the base folder.
        {"", "othergame"},
        {"../x", "othergame"},
        {"..", "othergame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handed ? c.handed : "(none)");
        if (c.handed) platform::setFolderName(c.handed);
        EXPECT_EQ(platform::folderName(), c.name);
        EXPECT_EQ(platform::userFolder(platform::UserKind::Data), "/home/p/.local/share/" + c.name + "/");
        // What the other copy of this layer sees: the process environment alone.
        const char* seen = std::getenv(platform::kFolderNameVariable);
        EXPECT_EQ(seen ? std::string(seen) : own, c.name);
    }
    // The base folder is nobody's name: a library's own folder shared by every program sits there.
    EXPECT_EQ(platform::userBaseFolder(platform::UserKind::Data), "/home/p/.local/share/");
    ::setenv("XDG_DATA_HOME", "/elsewhere/d", 1);
    EXPECT_EQ(platform::userBaseFolder(platform::UserKind::Data), "/elsewhere/d/");
}

// A worker the game left running (an update's staging) asks for the folders while the process
// ends and its destructors run: the names it reads are still there.
std::atomic<long> g_asked{0};

TEST(UserFoldersDeathTest, AWorkerStillAskingAsTheProcessEndsReadsWholeNames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::unsetenv(platform::kFolderNameVariable);
            ::setenv("HOME", "/home/p", 1);
            // Registered before the folders are first asked for, so it runs after their destructors
            // would: the worker asks a hundred times more with the exit under way.
            std::atexit([] {
                const long then = g_asked.load();
                while (g_asked.load() < then + 100) std::this_thread::yield();
            });
            std::thread([] {
                for (;;) {
                    const std::string folder = platform::userFolder(platform::UserKind::Data);
                    if (folder.compare(0, 21, "/home/p/.local/share/") != 0) std::_Exit(3);
                    g_asked.fetch_add(1);
                }
            }).detach();
            while (g_asked.load() == 0) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(UserFolders, EachKindFollowsItsVariableOrItsDefaultUnderHome) {
    struct Case {
        platform::UserKind kind;
        const char* variable;
        const char* fromHome;
    };
    const Case cases[] = {
        {platform::UserKind::Config, "XDG_CONFIG_HOME", "/home/p/.config/pelmo/"},
        {platform::UserKind::Data, "XDG_DATA_HOME", "/home/p/.local/share/pelmo/"},
        {platform::UserKind::State, "XDG_STATE_HOME", "/home/p/.local/state/pelmo/"},
        {platform::UserKind::Cache, "XDG_CACHE_HOME", "/home/p/.cache/pelmo/"},
    };
    SavedEnv name({platform::kFolderNameVariable});
    platform::setFolderName("pelmo");
    for (const Case& c : cases) {
        SavedEnv env({"HOME", c.variable});
        ::setenv("HOME", "/home/p", 1);
        EXPECT_EQ(platform::userFolder(c.kind), c.fromHome) << c.variable << " unset";
        ::setenv(c.variable, "/elsewhere/x/", 1);
        EXPECT_EQ(platform::userFolder(c.kind), "/elsewhere/x/pelmo/") << c.variable;
        // A relative value is not valid by the rules and is passed over.
        ::setenv(c.variable, "relative/x", 1);
        EXPECT_EQ(platform::userFolder(c.kind), c.fromHome) << c.variable << " relative";
        ::setenv(c.variable, "", 1);
        EXPECT_EQ(platform::userFolder(c.kind), c.fromHome) << c.variable << " empty";
    }
}

TEST(UserFolders, MadeWhenMissingForTheOwnerAlone) {
    SavedEnv env({"XDG_DATA_HOME", platform::kFolderNameVariable});
    platform::setFolderName("pelmo");
    fs::remove_all(here("xdg"));
    ::setenv("XDG_DATA_HOME", here("xdg/data").c_str(), 1);
    std::string folder, why;
    ASSERT_TRUE(platform::makeUserFolder(platform::UserKind::Data, "Ombrisk", folder, why)) << why;
    EXPECT_EQ(folder, here("xdg/data/pelmo/Ombrisk/"));
    for (const char* made : {"xdg", "xdg/data", "xdg/data/pelmo", "xdg/data/pelmo/Ombrisk"}) {
        struct stat st {};
        ASSERT_EQ(::stat(here(made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // A second call finds it made.
    EXPECT_TRUE(platform::makeUserFolder(platform::UserKind::Data, "Ombrisk", folder, why)) << why;
}

TEST(UserFolders, AFolderThatCannotBeMadeOrWrittenIsToldWithItsReason) {
    SavedEnv env({"XDG_CONFIG_HOME", platform::kFolderNameVariable});
    platform::setFolderName("pelmo");
    fs::remove_all(here("xdg-bad"));
    fs::create_directories(here("xdg-bad/locked"));
    writeText(here("xdg-bad/file/x"), "");
    ::setenv("XDG_CONFIG_HOME", here("xdg-bad/file/x").c_str(), 1);
    std::string folder, why;
    EXPECT_FALSE(platform::makeUserFolder(platform::UserKind::Config, "", folder, why));
    EXPECT_NE(why.find("a file stands where a folder belongs"), std::string::npos) << why;
    EXPECT_TRUE(folder.empty());

    ::setenv("XDG_CONFIG_HOME", here("xdg-bad/locked").c_str(), 1);
    ::chmod(here("xdg-bad/locked").c_str(), 0500);
    {
        NoPermissionOverride guard;
        why.clear();
        EXPECT_FALSE(platform::makeUserFolder(platform::UserKind::Config, "", folder, why));
        EXPECT_NE(why.find("xdg-bad/locked/pelmo"), std::string::npos) << why;
    }
    ::chmod(here("xdg-bad/locked").c_str(), 0700);
}

// The player is told what stands in the way, as it is: a dangling link is no file.
TEST(UserFolders, WhatStandsWhereAFolderBelongsIsToldAsItIs) {
    SavedEnv env({"XDG_CONFIG_HOME"});
    fs::remove_all(here("xdg-odd"));
    fs::create_directories(here("xdg-odd"));
    writeText(here("xdg-odd/file"), "");
    fs::create_symlink(here("xdg-odd/nowhere"), here("xdg-odd/dangling"));
    fs::create_symlink(here("xdg-odd/file"), here("xdg-odd/tofile"));
    ASSERT_EQ(::mkfifo(here("xdg-odd/pipe").c_str(), 0600), 0);
    const struct {
        const char* at;
        const char* told;
    } cases[] = {
        {"xdg-odd/dangling", "a link to nothing stands where a folder belongs"},
        {"xdg-odd/tofile", "a link to something other than a folder stands where a folder belongs"},
        {"xdg-odd/pipe", "a named pipe stands where a folder belongs"},
        {"xdg-odd/file", "a file stands where a folder belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        ::setenv("XDG_CONFIG_HOME", here(c.at).c_str(), 1);
        std::string folder, why;
        EXPECT_FALSE(platform::makeUserFolder(platform::UserKind::Config, "", folder, why));
        EXPECT_NE(why.find(c.told), std::string::npos) << why;
        EXPECT_NE(why.find(c.at), std::string::npos) << why;
    }
}

TEST(UserFolders, WithoutAnyHomeTheFolderIsNotMadeInTheWorkingFolder) {
    SavedEnv env({"HOME", "XDG_STATE_HOME"});
    // The account's own entry still names a home; only a missing one leaves nothing.
    const std::string folder = platform::userFolder(platform::UserKind::State);
    EXPECT_TRUE(folder.empty() || folder[0] == '/') << folder;
    // An account without an entry (a container's bare number) and without HOME has no home at all:
    // no folder of any kind, and nothing made where the game was started.
    constexpr uid_t kNoEntry = 65533;
    if (::geteuid() != 0 || ::getpwuid(kNoEntry) != nullptr) GTEST_SKIP() << "no account without an entry to take";
    fs::remove_all(here("homeless"));
    fs::create_directories(here("homeless"));
    fs::permissions(here("homeless"), fs::perms::all);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(here("homeless").c_str()) != 0 || ::setgid(kNoEntry) != 0 || ::setuid(kNoEntry) != 0) ::_exit(2);
        for (const platform::UserKind kind : {platform::UserKind::Config, platform::UserKind::Data,
                                              platform::UserKind::State, platform::UserKind::Cache}) {
            std::string made, why;
            if (!platform::userFolder(kind).empty() || platform::makeUserFolder(kind, "scripts", made, why)) ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::is_empty(here("homeless")));
}

}  // namespace

namespace {

// Without /proc (a container or a sandbox that mounts none) the program is found from the name it
// was started by: relative to the folder it started in when the name has a '/', else on PATH as the
// shell found it, whichever folder the program has moved to since. A link is followed to the file.
TEST(UserFolders, WithoutProcTheProgramIsFoundFromTheNameItWasStartedBy) {
    const fs::path child = fs::canonical(PELMO_MARKS_CHILD);
    const std::string folder = child.parent_path().string(), own = child.filename().string();
    fs::remove_all(here("started-by"));
    fs::create_directories(here("started-by"));
    fs::create_symlink(child, here("started-by/game"));
    struct Case {
        const char* label;
        std::string startIn, name, path;
        const char* moveTo;  // where the program goes before it asks; null: it stays
        std::string found;
    };
    const Case cases[] = {
        {"a relative name", folder, "./" + own, "/usr/bin:/bin", nullptr, child.string()},
        {"a relative name through a link", here("started-by"), "./game", "/usr/bin:/bin", nullptr, child.string()},
        {"a bare name on PATH, its last folder", folder, own, "/nowhere:/usr/bin:" + folder, "/", child.string()},
        {"a bare name on PATH, its first folder", folder, own, folder + ":/usr/bin", "/", child.string()},
        {"a bare name on no PATH folder", folder, own, "/usr/bin:/bin", "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, c.startIn.c_str());
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string pathVariable = "PATH=" + c.path, name = c.name, mode = "blind", moveTo = c.moveTo ? c.moveTo : "";
        std::vector<char*> argv{name.data(), mode.data()};
        if (c.moveTo) argv.push_back(moveTo.data());
        argv.push_back(nullptr);
        char* envp[] = {pathVariable.data(), nullptr};
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), envp);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ASSERT_EQ(spawned, 0);
        // A search that never ends is a program that never starts: the child is ended after a wait
        // bounded by the wall clock, generous enough for a machine at any load (the answer takes
        // milliseconds), and the case fails.
        std::string said;
        char buffer[512];
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        bool ended = false;
        while (!ended) {
            pollfd p{out[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, 1000);
            if (ready == 0 && std::chrono::steady_clock::now() > giveUp) break;
            if (ready <= 0) continue;
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            ended = n <= 0;
            if (n > 0) said.append(buffer, static_cast<size_t>(n));
        }
        ::close(out[0]);
        if (!ended) ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(ended) << "the program was still looking for itself after two minutes";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 6) GTEST_SKIP() << "this machine lets no process hide /proc from itself";
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(said, c.found + "\n");
    }
}

// The library's shared folder below the player's data folder is ours: a link planted in its place
// is never followed, whether the folder is being made or only opened, and a line says so; the base
// folder above it is the system's, links and all.
TEST(UserFolders, AFolderBelowAPlayerBaseIsOursAndNoLinkThereIsFollowed) {
    SavedEnv env({"XDG_DATA_HOME"});
    fs::remove_all(here("own-base"));
    fs::create_directories(here("own-base/real-data/Ombrisk"));
    fs::create_directories(here("own-base/outside"));
    // The base itself reached through a link: the system's arrangement.
    fs::create_directory_symlink(here("own-base/real-data"), here("own-base/data"));
    ::setenv("XDG_DATA_HOME", here("own-base/data").c_str(), 1);
    fs::create_directory_symlink(here("own-base/outside"), here("own-base/real-data/Ombrisk/Kelvane"));
    for (const bool make : {true, false}) {
        ::testing::internal::CaptureStderr();
        const platform::Folder shared = platform::openOwnFolder(here("own-base/data/Ombrisk/Kelvane"), make);
        const int error = errno;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(shared.valid()) << make;
        EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << make << ": " << error;
        if (make) EXPECT_NE(said.find("a symbolic link stands at"), std::string::npos) << said;
    }
    EXPECT_TRUE(fs::is_empty(here("own-base/outside")));
    // Made when missing, below the linked base.
    const platform::Folder channel = platform::openOwnFolder(here("own-base/data/Ombrisk/Channels/3"), true);
    ASSERT_TRUE(channel.valid());
    EXPECT_TRUE(fs::is_directory(here("own-base/real-data/Ombrisk/Channels/3")));
    ASSERT_TRUE(channel.writeNew("Channel.dat", "c", 1));
    // A folder outside every base is the system's to give.
    fs::create_directory_symlink(here("own-base/outside"), here("own-base/linked-elsewhere"));
    EXPECT_TRUE(platform::openOwnFolder(here("own-base/linked-elsewhere"), false).valid());
}

}  // namespace
