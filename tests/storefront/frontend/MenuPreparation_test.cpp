// The first visit made ready from the game's frames before the click: a visit that comes at any
// point of the preparation still opens its whole page, every picture compiled to the byte as a
// visit with nothing prepared compiles it, a
// shut-down in the middle of it leaves nothing of it running, and a compiled picture damaged after
// it was made is rebuilt by the visit's load rather than trusted.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/OmbriskApi.h"
#include "platform/Pointer.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuPreparation.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/ImageFormats/CacheSeal.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// A budget every step overruns: each share of the preparation is one step.
constexpr std::chrono::microseconds kOneStep{0};

// Waits, bounded generously, until no compiled picture is being written on a worker.
bool WritesEnded() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (IsCacheFileWriteRunning()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The compiled pictures the library keeps in its folder (the display is 16 bits deep).
std::vector<fs::path> CompiledFiles() {
    std::vector<fs::path> found;
    std::error_code ignored;
    if (!fs::exists("Cache", ignored)) return found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator("Cache", ignored))
        if (e.is_regular_file() && e.path().extension() == ".frm16") found.push_back(e.path());
    return found;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MenuPreparationTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override {
        End();
        DropMenuPreparation();
        CHostWindow::Instance().m_HostWindow = nullptr;
        platform::stopPointerSource();
    }
    // A fresh library folder (nothing compiled), its library started as the game starts it.
    void Fresh() {
        // The data set the build ships: its pictures come with their sheets, which the preparation
        // compiles (a picture without one is compiled by its load, from its source).
        const fs::path shipped = PELMO_GENERATED_LIBRARY;
        folder_ = std::make_unique<MenuLibraryFolder>(MenuLibraryFolder::ScratchForThisTest(), shipped,
                                                      PELMO_TEXT_FACE, MenuLibraryFolder::AsShipped(shipped));
        GetKelvaneState().SetSetUp(true);
        DropMenuPreparation();
    }
    void End() {
        ReleaseMenuSession();
        GetKelvaneState().SetSetUp(false);
        ASSERT_TRUE(WritesEnded());
        folder_.reset();
    }
    // Takes `shares` one-step shares of the preparation (or all of it when negative, bounded
    // generously by the clock: shares meanwhile only look at the writes on their workers); the
    // shares that said more was left.
    static int Prepare(int shares) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int more = 0;
        for (int i = 0; shares < 0 || i < shares; ++i) {
            if (!ContinueMenuPreparation(kOneStep)) break;
            ++more;
            if (shares < 0 && std::chrono::steady_clock::now() > deadline) break;
        }
        return more;
    }
    // The visit as the game makes it: the opening over frames, then one whole frame; true when
    // the page opened whole (the session open on its page, every picture of the library loaded).
    static bool Visit() {
        StartMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight);
        std::vector<uint32_t> buffer(static_cast<size_t>(kWidth) * kHeight, 0);
        for (int frames = 0; IsMenuSessionOpening() && frames < 100000; ++frames)
            DrawMenuFrame(buffer.data(), kWidth * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_MINIMAL, true, false);
        DrawMenuFrame(buffer.data(), kWidth * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL, true, false);
        bool whole = GetKelvaneState().IsSessionActive() && !IsMenuSessionOpening() && GetFormWindow() != nullptr &&
                     GetFormWindow()->GetCurrentPage() != nullptr;
        CFrameLibrary& frames = GetFrameLibrary();
        for (uint32_t i = 0; i < frames.GetCount(); ++i) whole = whole && frames.IsItemLoaded(i);
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
        ForgetScaledFrame(MenuBackgroundPicture());
        return whole;
    }
    // The compiled pictures as a visit with nothing prepared leaves them, by name.
    std::map<std::string, std::vector<uint8_t>> UnpreparedPictures() {
        (void)Visit();
        std::map<std::string, std::vector<uint8_t>> pictures = CompiledPictures();
        End();
        Fresh();
        return pictures;
    }
    static std::map<std::string, std::vector<uint8_t>> CompiledPictures() {
        std::map<std::string, std::vector<uint8_t>> pictures;
        for (const fs::path& file : CompiledFiles()) pictures[file.generic_string()] = ReadAll(file);
        return pictures;
    }
    std::unique_ptr<MenuLibraryFolder> folder_;
};

// Whatever share of the preparation stood done at the click (part of a picture's decoding or its
// write, all of it), the visit opens its whole page with every picture loaded, and leaves every
// picture compiled, whole, and the same as a visit with nothing prepared compiles it.
TEST_F(MenuPreparationTest, AVisitAtAnyPointOfThePreparationShowsTheWholePage) {
    const auto unprepared = UnpreparedPictures();
    const size_t compiledByTheVisit = unprepared.size();
    ASSERT_GT(compiledByTheVisit, 0u);
    const int everyShare = Prepare(-1);
    ASSERT_GT(everyShare, 40);
    EXPECT_FALSE(ContinueMenuPreparation(kOneStep));
    EXPECT_EQ(CompiledFiles().size(), compiledByTheVisit);
    End();

    // Shares counted in one-step shares; -2: until a compiled picture is being written on its
    // worker; -1: all of it.
    for (int shares : {1, 2, 5, 40, -2, -1}) {
        Fresh();
        if (shares == -2) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!IsCacheFileWriteRunning() && std::chrono::steady_clock::now() < deadline)
                ASSERT_TRUE(ContinueMenuPreparation(kOneStep));
        } else if (shares > 0) {
            EXPECT_EQ(Prepare(shares), shares);
        } else {
            (void)Prepare(shares);
            EXPECT_FALSE(ContinueMenuPreparation(kOneStep));
        }
        EXPECT_TRUE(Visit()) << shares << " shares";
        // The opening took the preparation over: it does not go on after the visit.
        EXPECT_FALSE(ContinueMenuPreparation(kOneStep)) << shares << " shares";
        ASSERT_TRUE(WritesEnded());
        const std::vector<fs::path> compiled = CompiledFiles();
        EXPECT_EQ(compiled.size(), compiledByTheVisit) << shares << " shares";
        // Made as the visit would have made them, to the byte.
        EXPECT_TRUE(CompiledPictures() == unprepared) << shares << " shares";
        for (const fs::path& file : compiled) {
            const std::vector<uint8_t> bytes = ReadAll(file);
            EXPECT_EQ(CheckCacheSeal(bytes.data(), static_cast<uint32_t>(bytes.size())), CacheSeal::Whole)
                << file << ", " << shares << " shares";
        }
        End();
    }
}

// The library's shut-down in the middle of the preparation: nothing more is prepared, no write of
// it outlives the wait a shut-down's caller may make, and the next life prepares from the start.
TEST_F(MenuPreparationTest, AShutDownInTheMiddleEndsIt) {
    ASSERT_GT(Prepare(3), 0);
    omdll_ShutDown();
    EXPECT_EQ(GetMenuPreparationProgress(), 0u);
    EXPECT_FALSE(ContinueMenuPreparation(kOneStep));
    EXPECT_TRUE(WritesEnded());
    End();
    Fresh();
    EXPECT_GT(Prepare(-1), 3);
    EXPECT_FALSE(CompiledFiles().empty());
}

// A compiled picture damaged after the preparation made it (its time kept) is not shown: the
// visit's load finds its seal broken and compiles it again, to the byte as a visit with nothing prepared compiles it.
TEST_F(MenuPreparationTest, ADamagedPreparedPictureIsRebuilt) {
    const auto unprepared = UnpreparedPictures();
    ASSERT_GT(Prepare(-1), 0);
    ASSERT_TRUE(WritesEnded());
    const std::vector<fs::path> compiled = CompiledFiles();
    ASSERT_FALSE(compiled.empty());
    for (const fs::path& file : compiled) {
        const fs::file_time_type time = fs::last_write_time(file);
        std::vector<uint8_t> bytes = ReadAll(file);
        ASSERT_GT(bytes.size(), 64u);
        for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 16; ++i) bytes[i] ^= 0x5A;
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      static_cast<std::streamsize>(bytes.size()));
        fs::last_write_time(file, time);
    }
    EXPECT_TRUE(Visit());
    EXPECT_TRUE(CompiledPictures() == unprepared);
    ASSERT_TRUE(WritesEnded());
    for (const fs::path& file : CompiledFiles()) {
        const std::vector<uint8_t> bytes = ReadAll(file);
        EXPECT_EQ(CheckCacheSeal(bytes.data(), static_cast<uint32_t>(bytes.size())), CacheSeal::Whole) << file;
    }
}

}  // namespace
