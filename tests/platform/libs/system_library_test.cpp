// Installed libraries bound at run time: the file looked at is the one the loader maps, and a
// library cut short is refused with its reason, as a missing one is, instead of ending the process
// inside the loader.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "platform/libs/cut_library.h"
#include "platform/libs/SystemLibrary.h"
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

struct Library {
    const char* name;
    const char* soname;
    bool (*bind)(const char* library, void** firstSlot, std::string* why);
};

const Library kLibraries[] = {
    {"FluidSynth", platform::kFluidLibrary, &bindFluid},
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

// What a fresh process with LD_LIBRARY_PATH set to `folder` locates for `soname`.
std::string locatedWithLibraryPath(const std::string& folder, const char* soname) {
    std::vector<std::string> env{"LD_LIBRARY_PATH=" + folder};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string child = PELMO_ENV_CHILD, mode = "locate", name = soname;
    char* argv[] = {child.data(), mode.data(), name.data(), nullptr};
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
    ssize_t n;
    while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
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
