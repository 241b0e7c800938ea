// The picture cache (a frame's sheet, its compiled file and a scaled copy under Cache/) with each planted case at
// their names, in the run folder (beneath the library's folder) and in an install (the player's
// cache folder, reached through a linked home): the picture still loads from its source, the file
// outside keeps every byte and its time, the name takes the cache's own file, a folder in the way
// is said; and a link where a cache folder belongs is never entered, to read or to write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/UserFolders.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "tests/PlantedCases.h"
#include "tests/storefront/LibraryLayouts.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOutsideBytes = "outside, never to be written";
// The outside file's last-write time, set before each case: the cache's time stamps never reach it.
constexpr time_t kOutsideTime = 1000000000;

// The cache's names for the picture Res/Pic at 16 bits: its sheet, its compiled frame and its copy
// scaled to 3 x 2.
constexpr const char* kCacheNames[] = {"Cache/Res/Pic.Frame", "Cache/Res/Pic.frm16", "Cache/Res/Pic.frm16.3x2"};

void Paint(CFrame& frame, uint32_t w, uint32_t h, uint8_t shade) {
    frame.Create(w, h, 32);
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = frame.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(shade + i);
        p[1] = shade;
        p[2] = static_cast<uint8_t>(i * 5);
        p[3] = 255;
    }
}

time_t WriteTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

void SetWriteTime(const std::string& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    uint32_t saved;
};

class PictureCachePlanted : public LibraryLayouts {
protected:
    static void SetUpTestSuite() { MakeTree("picture_cache_planted", "XDG_CACHE_HOME", ".cache"); }
    void SetUp() override {
        LibraryLayouts::SetUp();
        std::filesystem::create_directories("Res");
        // The shipped source picture the cache is made from.
        CFrame source;
        Paint(source, 6, 4, 40);
        ASSERT_TRUE(SaveFrameAsTga(source, "Res/Pic.tga", 0));
    }
};

TEST_P(PictureCachePlanted, EveryPlantedCaseAtACacheNameIsReplacedNeverWrittenThrough) {
    if (installed()) {
        ASSERT_FALSE(PlayerCacheFolder().empty());
    }
    DisplayDepth depth(16);
    const std::string outside = root_ + "outside/file";
    for (const char* name : kCacheNames) {
        for (const planted::Plant p : planted::kAll) {
            SCOPED_TRACE(testing::Message() << name << ": " << planted::nameOf(p));
            std::error_code ec;
            fs::remove_all(diskFor("Cache"), ec);
            planted::writeAll(outside, kOutsideBytes);
            SetWriteTime(outside, kOutsideTime);
            const std::string disk = diskFor(name);
            fs::create_directories(fs::path(disk).parent_path());
            int socketFd = -1;
            ASSERT_TRUE(planted::plant(p, disk, outside, &socketFd));
            testing::internal::CaptureStderr();
            CFrame frame;
            EXPECT_TRUE(frame.LoadByName("Res", "Pic", BuildFrameLoadFilterChain(), true, 0));
            const CFrame* scaled = GetScaledFrame(&frame, 3, 2);
            const std::string said = testing::internal::GetCapturedStderr();
            if (socketFd >= 0) ::close(socketFd);
            EXPECT_EQ(frame.GetWidth(), 6u);
            EXPECT_EQ(frame.GetBitsPerPixel(), 16u);
            ASSERT_NE(scaled, nullptr);
            EXPECT_EQ(scaled->GetWidth(), 3u);
            EXPECT_EQ(planted::readAll(outside), kOutsideBytes);
            EXPECT_EQ(WriteTime(outside), kOutsideTime);
            // A folder with anything in it stays whole and keeps its cache file out (and what is
            // made from that file): the picture is then made from its source, as when the cache
            // cannot be written.
            for (const char* written : kCacheNames) {
                if (p == planted::Plant::Folder) break;
                EXPECT_EQ(fs::symlink_status(diskFor(written)).type(), fs::file_type::regular) << written;
            }
            if (p == planted::Plant::Folder) {
                EXPECT_TRUE(planted::folderKept(disk));
                EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
            }
            // The cache made is the one read the next time.
            CFrame again;
            EXPECT_TRUE(again.LoadByName("Res", "Pic", BuildFrameLoadFilterChain(), true, 0));
            EXPECT_EQ(again.GetWidth(), 6u);
        }
    }
    std::error_code ec;
    fs::remove_all(diskFor("Cache"), ec);
}

// A link where the cache's picture folder belongs leads to a whole sheet of another picture: it is
// never read, nothing is written into the folder it leads to, and the picture comes from its source.
TEST_P(PictureCachePlanted, ALinkAtACacheFolderIsNeitherReadNorWrittenThrough) {
    DisplayDepth depth(16);
    const std::string elsewhere = root_ + "outside/sheets";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    CFrame other;
    Paint(other, 2, 2, 200);
    CFileBuf memory;
    ASSERT_TRUE(OpenMemoryFile(memory));
    ASSERT_TRUE(MakeFrameSheetFile(other, 100, true, memory));
    ASSERT_TRUE(memory.CopyToPath((elsewhere + "/Pic.Frame").c_str(), kFileVerbatim, nullptr));
    memory.Close();
    const std::string sheetBytes = planted::readAll(elsewhere + "/Pic.Frame");
    std::error_code ec;
    fs::remove_all(diskFor("Cache"), ec);
    fs::create_directories(diskFor("Cache"));
    fs::create_directory_symlink(elsewhere, diskFor("Cache/Res"));
    testing::internal::CaptureStderr();
    CFrame frame;
    EXPECT_TRUE(frame.LoadByName("Res", "Pic", BuildFrameLoadFilterChain(), true, 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(frame.GetWidth(), 6u) << "the sheet behind the link was read";
    EXPECT_EQ(planted::readAll(elsewhere + "/Pic.Frame"), sheetBytes);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(elsewhere)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "something was written through the link";
    fs::remove_all(diskFor("Cache"), ec);
}

// In an install a link standing at the library's own folder beneath the game's cache folder (put
// there after the folder was made, as by another program of the player's) is never entered: the
// picture comes from its source, nothing reaches the folder the link leads to, and a line says why.
TEST_P(PictureCachePlanted, ALinkAtTheLibrarysOwnCacheFolderIsNeverFollowed) {
    if (!installed()) GTEST_SKIP() << "the run folder's cache is beneath the library's own folder";
    ASSERT_FALSE(PlayerCacheFolder().empty());
    DisplayDepth depth(16);
    const fs::path own = fs::path(diskFor("x")).parent_path();
    const std::string elsewhere = root_ + "outside/librarycache";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::rename(own, own.string() + ".aside");
    fs::create_directory_symlink(elsewhere, own);
    testing::internal::CaptureStderr();
    CFrame frame;
    EXPECT_TRUE(frame.LoadByName("Res", "Pic", BuildFrameLoadFilterChain(), true, 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(frame.GetWidth(), 6u);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "a cached picture was written through the link";
    EXPECT_NE(said.find("a symbolic link stands at"), std::string::npos) << said;
    fs::remove(own);
    fs::rename(own.string() + ".aside", own);
}

// The folders the cache makes: the run folder's are shared by every account that opens the
// catalogue, as the library's folder itself is; the player's own cache stays private.
TEST_P(PictureCachePlanted, TheRunFoldersCacheFoldersAreSharedAndThePlayersPrivate) {
    DisplayDepth depth(16);
    std::error_code ec;
    fs::remove_all(diskFor("Cache"), ec);
    const mode_t mask = ::umask(022);
    CFrame frame;
    const bool loaded = frame.LoadByName("Res", "Pic", BuildFrameLoadFilterChain(), true, 0);
    ::umask(mask);
    EXPECT_TRUE(loaded);
    for (const char* folder : {"Cache", "Cache/Res"}) {
        struct stat st {};
        ASSERT_EQ(::lstat(diskFor(folder).c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 0777, installed() ? 0700u : 0755u) << folder;
    }
    fs::remove_all(diskFor("Cache"), ec);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PictureCachePlanted, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Installed" : "RunFolder";
                         });

}  // namespace
