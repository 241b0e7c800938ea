// Installed libraries bound at run time: the file looked at is the one the loader maps, and a
// library cut short is refused with its reason, as a missing one is, instead of ending the process
// inside the loader.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <elf.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include <sys/mman.h>

#include "platform/libs/cut_library.h"
#include "platform/libs/Module.h"
#include "platform/libs/SystemLibrary.h"
#include "platform/crypto/CryptoApi.h"
#include "platform/curl/CurlApi.h"
#include "platform/fluid/FluidApi.h"

namespace {

namespace fs = std::filesystem;

extern "C" char** environ;

bool bindFluid(const char* library, void** firstSlot, std::string* why) {
    platform::FluidApi api{};
    const bool ok = platform::bindFluidApi(library, api, why);
    *firstSlot = reinterpret_cast<void*>(api.newSettings);
    return ok;
}

bool bindCurl(const char* library, void** firstSlot, std::string* why) {
    platform::CurlApi api{};
    const bool ok = platform::bindCurlApi(library, api, why);
    *firstSlot = reinterpret_cast<void*>(api.globalInit);
    return ok;
}

bool bindCrypto(const char* library, void** firstSlot, std::string* why) {
    platform::CryptoApi api{};
    const bool ok = platform::bindCryptoApi(library, api, why);
    *firstSlot = reinterpret_cast<void*>(api.initCrypto);
    return ok;
}

struct Library {
    const char* name;
    const char* soname;
    bool (*bind)(const char* library, void** firstSlot, std::string* why);
};

// libcrypto before libcurl, which the loader would otherwise map by name as its dependency.
const Library kLibraries[] = {
    {"FluidSynth", platform::kFluidLibrary, &bindFluid},
    {"libcrypto", platform::kCryptoLibrary, &bindCrypto},
    {"libcurl", platform::kCurlLibrary, &bindCurl},
};

TEST(SystemLibrary, TheFileLookedAtIsTheOneTheLoaderMaps) {
    for (const Library& l : kLibraries) {
        const std::string path = platform::locateSystemLibrary(l.soname);
        ASSERT_FALSE(path.empty()) << l.name;
        void* slot = nullptr;
        std::string why;
        ASSERT_TRUE(l.bind(l.soname, &slot, &why)) << l.name << ": " << why;
        Dl_info info{};
        ASSERT_NE(dladdr(slot, &info), 0) << l.name;
        EXPECT_TRUE(fs::equivalent(info.dli_fname, path)) << l.name << ": " << info.dli_fname << " vs " << path;
    }
    EXPECT_EQ(platform::locateSystemLibrary("libnot-installed-anywhere.so.1"), "");
    EXPECT_EQ(platform::locateSystemLibrary("/some/folder/libx.so"), "/some/folder/libx.so");
}

// The loader is handed the checked file's descriptor, never its name again: a file put at the
// name after the check is never the one mapped.
TEST(SystemLibrary, TheCheckedFileIsMappedThroughItsDescriptor) {
    for (const Library& l : kLibraries) {
        const std::string path = platform::locateSystemLibrary(l.soname);
        ASSERT_FALSE(path.empty()) << l.name;
        std::string why;
        void* handle = platform::openSystemLibrary(l.soname, &why);
        ASSERT_NE(handle, nullptr) << l.name << ": " << why;
        link_map* map = nullptr;
        ASSERT_EQ(dlinfo(handle, RTLD_DI_LINKMAP, &map), 0) << l.name;
        const std::string mapped = map->l_name;
        EXPECT_EQ(mapped.rfind("/proc/self/fd/", 0), 0u) << l.name << ": mapped by name, " << mapped;
        // The descriptor stays open while the library is, and it is the located file.
        EXPECT_TRUE(fs::equivalent(mapped, path)) << l.name << ": " << mapped << " vs " << path;
    }
}

// The loader answers a name it holds with the library it holds: a library loaded through a
// descriptor closed since (a sealed copy in memory) keeps "/proc/self/fd/N" when N is reused. A
// library opened later through that number is still the one bound, not the first.
TEST(SystemLibrary, ALibraryOpenedThroughAReusedDescriptorNumberIsTheOneBound) {
    const std::string zlib = platform::locateSystemLibrary("libz.so.1");
    ASSERT_FALSE(zlib.empty());
    std::ifstream in(zlib, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int sealed = memfd_create("first-library", MFD_CLOEXEC);
    ASSERT_GE(sealed, 0);
    ASSERT_EQ(::write(sealed, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_NE(LoadLibraryFromDescriptor(sealed), nullptr) << platform::moduleLoadError();
    ::close(sealed);
    const std::string copy = fixtures::cutLibraryCopy(platform::kCryptoLibrary, 1, 1);
    ASSERT_FALSE(copy.empty());
    std::string why;
    void* handle = platform::openSystemLibrary(copy.c_str(), &why);
    ASSERT_NE(handle, nullptr) << why;
    char target[4096] = {};
    const std::string reused = "/proc/self/fd/" + std::to_string(sealed);
    ASSERT_GT(::readlink(reused.c_str(), target, sizeof target - 1), 0) << "the number was not reused";
    ASSERT_TRUE(fs::equivalent(target, copy)) << "the number was not reused: " << target;
    EXPECT_NE(platform::systemLibrarySymbol(handle, "OPENSSL_init_crypto"), nullptr)
        << "the loader answered with the library loaded first under that number";
    EXPECT_EQ(platform::systemLibrarySymbol(handle, "zlibVersion"), nullptr);
    // A library mapped already under its own name keeps the plain name of a fresh descriptor of
    // its file: only names the loader holds are stepped past, never the same file's.
    const int again = ::open(zlib.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_EQ(platform::unheldDescriptorName(again), "/proc/self/fd/" + std::to_string(again));
    ::close(again);
}

TEST(SystemLibrary, ALibraryCutShortIsRefusedWithItsReason) {
    struct Cut {
        const char* name;
        int keep, of;
    };
    const Cut cuts[] = {{"half", 1, 2}, {"seven eighths", 7, 8}, {"a tenth", 1, 10}};
    for (const Library& l : kLibraries) {
        for (const Cut& c : cuts) {
            const std::string copy = fixtures::cutLibraryCopy(l.soname, c.keep, c.of);
            ASSERT_FALSE(copy.empty()) << l.name << ", " << c.name;
            void* slot = nullptr;
            std::string why;
            EXPECT_FALSE(l.bind(copy.c_str(), &slot, &why)) << l.name << ", " << c.name;
            EXPECT_EQ(slot, nullptr) << l.name << ", " << c.name;
            EXPECT_NE(why.find(copy), std::string::npos) << l.name << ", " << c.name << ": " << why;
            EXPECT_NE(why.find("cut short"), std::string::npos) << l.name << ", " << c.name << ": " << why;
        }
    }
}

// What a fresh process with LD_LIBRARY_PATH set to `folder` answers for `soname`: in `mode`
// "locate" the file it would map, in "bind" "bound" or the reason it was refused. A child that
// does not answer within the guard (one held by the loader) is ended and answers "held".
std::string childAnswer(const char* mode, const std::string& folder, const char* soname) {
    std::vector<std::string> env{"LD_LIBRARY_PATH=" + folder};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string child = PELMO_ENV_CHILD, how = mode, name = soname;
    char* argv[] = {child.data(), how.data(), name.data(), nullptr};
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[512];
    bool held = false;
    while (spawned == 0) {
        // A guard against a child that never answers, not a measure of how quick it is.
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 120 * 1000) == 0) {
            held = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    if (held) return "held";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string locatedWithLibraryPath(const std::string& folder, const char* soname) {
    return childAnswer("locate", folder, soname);
}

// A named pipe at the library's name in a folder on LD_LIBRARY_PATH: the search passes over it
// without opening it, and what is bound is the installed library, so nothing waits for the pipe.
TEST(SystemLibrary, ANamedPipeOnTheLibraryPathIsPassedOverAndHoldsNothing) {
    const std::string installed = platform::locateSystemLibrary(platform::kCurlLibrary);
    ASSERT_FALSE(installed.empty());
    fs::remove_all("pipe_folder");
    fs::create_directories("pipe_folder");
    const std::string folder = (fs::current_path() / "pipe_folder").string();
    ASSERT_EQ(::mkfifo((folder + "/" + platform::kCurlLibrary).c_str(), 0600), 0);
    EXPECT_EQ(childAnswer("locate", folder, platform::kCurlLibrary), installed);
    EXPECT_EQ(childAnswer("bind", folder, platform::kCurlLibrary), "bound " + installed);
    fs::remove_all("pipe_folder");
}

// Files at the library's name, of each kind the tests below lay out.
enum class Kind { None, Whole, Cut, Pipe, Folder, OtherClass, Link };

void lay(Kind kind, const std::string& folder, const std::string& name, const std::string& whole) {
    fs::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    switch (kind) {
        case Kind::None: return;
        case Kind::Whole: std::ofstream(path, std::ios::binary) << bytes; return;
        case Kind::Cut: std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2); return;
        case Kind::Pipe: ::mkfifo(path.c_str(), 0600); return;
        case Kind::Folder: fs::create_directory(path); return;
        case Kind::OtherClass:
            bytes[EI_CLASS] = static_cast<char>(ELFCLASS32);
            std::ofstream(path, std::ios::binary) << bytes;
            return;
        case Kind::Link: fs::create_symlink(whole, path); return;
    }
}

// The loader's order: the program's folders (each with its processor-level subfolders first),
// then the file its cache names, then its default folders; only a regular file of this machine
// is taken, and nothing else at the name is opened.
TEST(SystemLibrary, TheSearchTakesTheFileTheLoaderWouldMap) {
    const char* soname = platform::kCurlLibrary;
    const std::string whole = platform::locateSystemLibrary(soname);
    ASSERT_FALSE(whole.empty());
    const std::string root = (fs::current_path() / "order").string();
    const std::string first = root + "/first", cached = root + "/cached", fallback = root + "/fallback";
    const std::string level = first + "/glibc-hwcaps/x86-64-v2";
    const struct {
        const char* name;
        Kind inFirst, inCache, inFallback, inLevel;
        std::string expected;  // the folder whose file is taken; empty for none
    } cases[] = {
        {"the program's folder before the cache", Kind::Whole, Kind::Whole, Kind::Whole, Kind::None, first},
        {"a cut copy there is still the one mapped", Kind::Cut, Kind::Whole, Kind::Whole, Kind::None, first},
        {"the cache before the default folders", Kind::None, Kind::Whole, Kind::Cut, Kind::None, cached},
        {"a cut copy the cache names is the one mapped", Kind::None, Kind::Cut, Kind::Whole, Kind::None, cached},
        {"a named pipe passed over", Kind::Pipe, Kind::Whole, Kind::None, Kind::None, cached},
        {"a folder at the name passed over", Kind::Folder, Kind::Whole, Kind::None, Kind::None, cached},
        {"another class passed over", Kind::OtherClass, Kind::None, Kind::Whole, Kind::None, fallback},
        {"a cache entry whose file is gone", Kind::None, Kind::None, Kind::Whole, Kind::None, fallback},
        {"a processor level first", Kind::Whole, Kind::Whole, Kind::None, Kind::Whole, level},
        {"a link followed", Kind::Link, Kind::None, Kind::None, Kind::None, first},
        {"nothing anywhere", Kind::None, Kind::None, Kind::None, Kind::None, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        lay(c.inFirst, first, soname, whole);
        lay(c.inCache, cached, soname, whole);
        lay(c.inFallback, fallback, soname, whole);
        lay(c.inLevel, level, soname, whole);
        platform::LibrarySearch search;
        search.first = {first};
        search.cached = cached + "/" + soname;
        search.fallback = {fallback};
        search.levels = {"x86-64-v3", "x86-64-v2"};
        std::string path;
        const int fd = platform::openLibraryFile(soname, search, path);
        EXPECT_EQ(path, c.expected.empty() ? "" : c.expected + "/" + soname) << c.name;
        EXPECT_EQ(fd >= 0, !c.expected.empty()) << c.name;
        if (fd >= 0) {
            struct stat st {};
            EXPECT_TRUE(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) << c.name;
            ::close(fd);
        }
    }
    fs::remove_all(root);
}

// A library installed outside the default folders (say in /usr/local/lib, listed in ld.so.conf)
// beside the distribution's copy: the loader takes the one its cache names before it looks in its
// default folders, and so must the search that decides which file is checked and mapped.
TEST(SystemLibrary, TheCachesFileOutsideTheDefaultFoldersWinsOverTheDistributionsCopy) {
    const char* soname = platform::kCurlLibrary;
    const std::string installed = platform::locateSystemLibrary(soname);
    ASSERT_FALSE(installed.empty());
    platform::LibrarySearch search = platform::loaderSearch(soname);
    const std::string installedFolder = fs::path(installed).parent_path().string();
    auto holds = [](const std::vector<std::string>& folders, const std::string& folder) {
        return std::find(folders.begin(), folders.end(), folder) != folders.end();
    };
    // A run whose LD_LIBRARY_PATH names the distribution's folder searches it first, as its loader does.
    const char* asked = std::getenv("LD_LIBRARY_PATH");
    if (asked && (":" + std::string(asked) + ":").find(":" + installedFolder + ":") != std::string::npos)
        GTEST_SKIP() << installedFolder << " is among this run's own folders";
    EXPECT_FALSE(holds(search.first, installedFolder)) << installed << " lies in a default folder, searched last";
    EXPECT_TRUE(holds(search.fallback, installedFolder)) << installed << " lies in a default folder, searched last";
    const fs::path local = fs::current_path() / "usr_local_lib";
    fs::create_directories(local);
    const std::string copy = (local / soname).string();
    ASSERT_TRUE(fs::copy_file(installed, copy, fs::copy_options::overwrite_existing));
    search.cached = copy;
    std::string path;
    const int fd = platform::openLibraryFile(soname, search, path);
    EXPECT_EQ(path, copy);
    if (fd >= 0) ::close(fd);
    fs::remove_all(local);
}

TEST(SystemLibrary, TheSearchPassesOverALibraryForAnotherMachineAsTheLoaderDoes) {
    const std::string installed = platform::locateSystemLibrary(platform::kCurlLibrary);
    ASSERT_FALSE(installed.empty());
    const std::string cut = fixtures::cutLibraryCopy(platform::kCurlLibrary);
    ASSERT_FALSE(cut.empty());
    // The same file's header with its class turned to 32-bit.
    fs::create_directories("other_class");
    const std::string otherClass = (fs::current_path() / "other_class" / platform::kCurlLibrary).string();
    {
        std::ifstream in(cut, std::ios::binary);
        std::string bytes(4096, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes[EI_CLASS] = static_cast<char>(ELFCLASS32);
        std::ofstream(otherClass, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const struct {
        const char* name;
        std::string folder;
        std::string expected;
    } cases[] = {
        {"this machine's, cut short", fs::path(cut).parent_path().string(), cut},
        {"another class", fs::path(otherClass).parent_path().string(), installed},
    };
    for (const auto& c : cases) EXPECT_EQ(locatedWithLibraryPath(c.folder, platform::kCurlLibrary), c.expected) << c.name;
}

}  // namespace
