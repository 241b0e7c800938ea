// Installed libraries bound at run time: the file looked at is the one the loader maps, and a
// library cut short is refused with its reason, as a missing one is, instead of ending the process
// inside the loader.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/cut_library.h"
#include "platform/SystemLibrary.h"
#include "platform/curl/CurlApi.h"
#include "platform/fluid/FluidApi.h"

namespace {

namespace fs = std::filesystem;

// Binds the FluidSynth table through bindFluidApi and hands back its newSettings entry as an
// untyped pointer, so one loop can drive both libraries alike; the slot is written whether or not
// binding succeeded, so the cut-library test can check what a failed bind left in it.
bool bindFluid(const char* library, void** firstSlot, std::string* why) {
    platform::FluidApi api{};
    const bool ok = platform::bindFluidApi(library, api, why);
    *firstSlot = reinterpret_cast<void*>(api.newSettings);
    return ok;
}

// The same adapter for libcurl, handing back the globalInit entry of the bound table.
bool bindCurl(const char* library, void** firstSlot, std::string* why) {
    platform::CurlApi api{};
    const bool ok = platform::bindCurlApi(library, api, why);
    *firstSlot = reinterpret_cast<void*>(api.globalInit);
    return ok;
}

// One row per library: a label for failure messages, the soname given to both locateSystemLibrary
// and the binder, and the adapter that binds it.
struct Library {
    const char* name;
    const char* soname;
    bool (*bind)(const char* library, void** firstSlot, std::string* why);
};

const Library kLibraries[] = {
    {"FluidSynth", platform::kFluidLibrary, &bindFluid},
    {"libcurl", platform::kCurlLibrary, &bindCurl},
};

// fs::equivalent compares the two files by identity rather than by spelling, so a symlinked or
// differently written path to the file dladdr names for the bound entry still counts as the same
// file.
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
    // An unknown soname gives an empty path; a name that already holds a folder comes back exactly
    // as given.
    EXPECT_EQ(platform::locateSystemLibrary("libnot-installed-anywhere.so.1"), "");
    EXPECT_EQ(platform::locateSystemLibrary("/some/folder/libx.so"), "/some/folder/libx.so");
}

TEST(SystemLibrary, ALibraryCutShortIsRefusedWithItsReason) {
    struct Cut {
        const char* name;
        int keep, of;
    };
    // Each keep and of pair is handed to the fixture's cutLibraryCopy, giving three shortened
    // copies of each library.
    const Cut cuts[] = {{"half", 1, 2}, {"seven eighths", 7, 8}, {"a tenth", 1, 10}};
    for (const Library& l : kLibraries) {
        for (const Cut& c : cuts) {
            const std::string copy = fixtures::cutLibraryCopy(l.soname, c.keep, c.of);
            ASSERT_FALSE(copy.empty()) << l.name << ", " << c.name;
            void* slot = nullptr;
            std::string why;
            // A failed bind must leave the slot null and name both the copy's path and the words
            // "cut short" in its reason.
            EXPECT_FALSE(l.bind(copy.c_str(), &slot, &why)) << l.name << ", " << c.name;
            EXPECT_EQ(slot, nullptr) << l.name << ", " << c.name;
            EXPECT_NE(why.find(copy), std::string::npos) << l.name << ", " << c.name << ": " << why;
            EXPECT_NE(why.find("cut short"), std::string::npos) << l.name << ", " << c.name << ": " << why;
        }
    }
}

}  // namespace
