// Mesa's shader cache: the folder found by Mesa's rules, the room its filesystem offers, and the
// cache turned off for the program alone where the folder cannot take it (a full disk ended the
// game's start with SIGBUS from Mesa's mapped index).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "ScratchFolderTest.h"
#include "platform/OwnEnvironment.h"
#include "platform/ShaderCache.h"

namespace {

const char* const kVariables[] = {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME",
                                  "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"};

class ShaderCache : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            const char* v = std::getenv(kVariables[i]);
            saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
            ::unsetenv(kVariables[i]);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(kVariables); ++i) set(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        ScratchFolderTest::TearDown();
    }
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    std::optional<std::string> saved_[std::size(kVariables)];
};

TEST_F(ShaderCache, TheFolderIsMesasOwnChoice) {
    struct Case {
        const char* name;
        const char* shaderDir;
        const char* glslDir;
        const char* xdgCache;
        const char* expected;
    } cases[] = {
        {"the cache's own variable first", "/srv/cache", "/old", "/home/p/.cache", "/srv/cache/mesa_shader_cache"},
        {"the older name next", nullptr, "/old/", "/home/p/.cache", "/old/mesa_shader_cache"},
        {"the player's cache folder", nullptr, nullptr, "/home/p/.cache", "/home/p/.cache/mesa_shader_cache"},
        {"an empty variable counts for none", "", "", "/x", "/x/mesa_shader_cache"},
    };
    for (const Case& c : cases) {
        set("MESA_SHADER_CACHE_DIR", c.shaderDir);
        set("MESA_GLSL_CACHE_DIR", c.glslDir);
        set("XDG_CACHE_HOME", c.xdgCache);
        EXPECT_EQ(platform::shaderCacheFolder(), c.expected) << c.name;
    }
    // None set: below the account's home folder.
    set("MESA_SHADER_CACHE_DIR", nullptr);
    set("MESA_GLSL_CACHE_DIR", nullptr);
    set("XDG_CACHE_HOME", nullptr);
    const std::string folder = platform::shaderCacheFolder();
    EXPECT_NE(folder.find("/.cache/mesa_shader_cache"), std::string::npos) << folder;
}

TEST_F(ShaderCache, TheCacheFitsOnlyWithRoomFilesAndWrites) {
    constexpr uint64_t kMiB = 1ull << 20;
    struct Case {
        const char* name;
        platform::CacheRoom room;
        bool fits;
    } cases[] = {
        {"room to spare", {1024 * kMiB, 5000, 10000, true}, true},
        {"a full disk", {0, 5000, 10000, true}, false},
        {"less than the index and some entries", {2 * kMiB, 5000, 10000, true}, false},
        {"no inodes left", {1024 * kMiB, 0, 10000, true}, false},
        {"a filesystem that counts no inodes", {1024 * kMiB, 0, 0, true}, true},
        {"not writable", {1024 * kMiB, 5000, 10000, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::shaderCacheFits(c.room), c.fits) << c.name;
}

TEST_F(ShaderCache, TheRoomIsThatOfTheNearestFolderThatStands) {
    platform::CacheRoom room;
    // The scratch folder is the test's own, on the build's disk.
    ASSERT_TRUE(platform::cacheRoomOf(at("not/made/yet/mesa_shader_cache"), &room));
    EXPECT_TRUE(room.writable);
    EXPECT_GT(room.freeBytes, 0u);
    plant("a-file");
    EXPECT_FALSE(platform::cacheRoomOf(at("a-file/mesa_shader_cache"), &room)) << "a file in the way";
    EXPECT_FALSE(platform::cacheRoomOf("", &room));
    // /proc offers no room at all.
    ASSERT_TRUE(platform::cacheRoomOf("/proc/no-such-folder/mesa_shader_cache", &room));
    EXPECT_FALSE(platform::shaderCacheFits(room));
}

// A folder with no room turns the cache off for the program alone; one with room, or a player's own
// word on the cache, leaves Mesa's choice as it is.
TEST_F(ShaderCache, ACacheFolderWithNoRoomTurnsTheCacheOffForTheProgramAlone) {
    struct Case {
        const char* name;
        std::string cacheHome;
        const char* playersWord;     // MESA_SHADER_CACHE_DISABLE before the start
        const char* playersOldWord;  // MESA_GLSL_CACHE_DISABLE before the start
        const char* expected;        // MESA_SHADER_CACHE_DISABLE after it
        bool programs;
    } cases[] = {
        {"no room", "/proc", nullptr, nullptr, "true", true},
        {"room", at("cache"), nullptr, nullptr, nullptr, false},
        {"no room, the player's word", "/proc", "false", nullptr, "false", false},
        {"no room, the player's word by the older name", "/proc", nullptr, "0", nullptr, false},
    };
    for (const Case& c : cases) {
        set("XDG_CACHE_HOME", c.cacheHome.c_str());
        set("MESA_SHADER_CACHE_DISABLE", c.playersWord);
        set("MESA_GLSL_CACHE_DISABLE", c.playersOldWord);
        platform::avoidUnusableShaderCache();
        const char* now = std::getenv("MESA_SHADER_CACHE_DISABLE");
        if (c.expected)
            EXPECT_STREQ(now, c.expected) << c.name;
        else
            EXPECT_EQ(now, nullptr) << c.name;
        if (now) {
            // The program's own is never handed to the browser it starts; the player's is.
            EXPECT_EQ(platform::isOwnVariable((std::string("MESA_SHADER_CACHE_DISABLE=") + now).c_str()), c.programs)
                << c.name;
        }
        set("MESA_SHADER_CACHE_DISABLE", nullptr);
        set("MESA_GLSL_CACHE_DISABLE", nullptr);
    }
}

}  // namespace
