// A session opened over frames as the game enters it: the plain page in the catalogue's light colour
// at once, one bounded step a frame under a clock that always says the frame's time is up, the step
// that shows the form's page the last, Escape and the close ending it at any step, and the frame its
// last step is taken in the very frame of an opening at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "api/OmbriskApi.h"
#include "platform/Pointer.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/WindowMessages.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace fs = std::filesystem;

namespace {

// Each reading a second after the last: every frame's budget is spent by its first step.
std::chrono::steady_clock::time_point SlowClock() {
    static std::chrono::steady_clock::time_point now{};
    now += std::chrono::seconds(1);
    return now;
}

class MenuSessionOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<MenuLibraryFolder>(MenuLibraryFolder::ScratchForThisTest(),
                                                      fs::path(PELMO_TEST_INPUTS) / "menu_library", PELMO_TEXT_FACE);
        SetMenuOpeningClock(&SlowClock);
    }
    void TearDown() override {
        SetMenuOpeningClock(nullptr);
        ReleaseMenuSession();
        folder_.reset();
        CHostWindow::Instance().m_HostWindow = nullptr;
        platform::stopPointerSource();
    }
    std::vector<uint32_t> DrawFrame(uint16_t drawType = 0) {
        std::vector<uint32_t> buffer(static_cast<size_t>(kWidth) * kHeight, 0xDEADBEEFu);
        DrawMenuFrame(buffer.data(), kWidth * 4, OM_BUFFER_MODE_32BIT, drawType, true, false);
        return buffer;
    }
    // Draws frames until the session's window is open; the frames it took, the last of them in
    // `last`.
    int OpenOverFrames(std::vector<uint32_t>& last) {
        int frames = 0;
        while (IsMenuSessionOpening() && frames < 100000) {
            const uint32_t before = GetMenuOpeningStepCount();
            last = DrawFrame(OM_DRAW_TYPE_MINIMAL);
            ++frames;
            // One step a frame, the last one ending the opening.
            if (IsMenuSessionOpening()) EXPECT_EQ(GetMenuOpeningStepCount(), before + 1);
            // The step that shows the form's page ends the opening: its frame shows that page, no
            // plain one after it.
            const CFormWindow* form = GetFormWindow();
            if (IsMenuSessionOpening()) EXPECT_TRUE(form == nullptr || form->GetCurrentPage() == nullptr) << frames;
        }
        return frames;
    }
    // Wide, so the menu is centred and its background scaled to 960 x 720.
    static constexpr int32_t kWidth = 1280;
    static constexpr int32_t kHeight = 720;
    std::unique_ptr<MenuLibraryFolder> folder_;
};

TEST_F(MenuSessionOpeningTest, OpensInBoundedStepsToTheFrameAnOpeningAtOnceDraws) {
    StartMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight);
    ASSERT_TRUE(IsMenuSessionOpening());
    const std::vector<uint32_t> plain = DrawFrame(OM_DRAW_TYPE_MINIMAL);
    // The plain page: the catalogue's light colour over the whole menu, at once.
    const int32_t offsetX = (kWidth - 960) / 2;
    for (int32_t y = 0; y < kHeight; y += 31)
        for (int32_t x = offsetX; x < offsetX + 960; x += 37) {
            const uint32_t p = plain[static_cast<size_t>(y) * kWidth + x];
            ASSERT_GE((p >> 16) & 0xFF, 200u) << x << "," << y;
            ASSERT_GE(p & 0xFF, 230u) << x << "," << y;
        }
    // The frame whose step opens the window shows the session's page itself.
    std::vector<uint32_t> stepped;
    const int frames = 1 + OpenOverFrames(stepped);
    // The pictures, the background's lines a step at a time, and the window's parts.
    EXPECT_GT(frames, 720 / static_cast<int>(ScaledFrameBuild::kLinesPerStep));
    EXPECT_TRUE(GetKelvaneState().IsSessionActive());
    GetKelvaneState().EndMenuSession();
    TickMenuDesktop(kMenuClosingTick);

    // The same session opened at once, its background scaled afresh in one go.
    ForgetScaledFrame(MenuBackgroundPicture());
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight);
    const std::vector<uint32_t> atOnce = DrawFrame();
    ASSERT_EQ(stepped.size(), atOnce.size());
    size_t differing = 0;
    for (size_t i = 0; i < stepped.size(); ++i)
        if ((stepped[i] & 0xFFFFFFu) != (atOnce[i] & 0xFFFFFFu)) ++differing;
    EXPECT_EQ(differing, 0u);
}

// Escape (the way back while no page can take it) and the window's close end the session at any
// step of its opening; nothing more opens and the next frame leaves the game's buffer alone.
TEST_F(MenuSessionOpeningTest, EscapeOrTheCloseEndsTheSessionAtAnyStep) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        int framesFirst;
    };
    const Case cases[] = {
        {"Escape at once", WM_KEYDOWN, VK_ESCAPE, 0},
        {"Escape among the pictures", WM_KEYDOWN, VK_ESCAPE, 3},
        {"close among the pictures", WM_CLOSE, 0, 5},
        {"Escape later in the opening", WM_KEYDOWN, VK_ESCAPE, 25},
    };
    for (const Case& c : cases) {
        StartMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight);
        for (int i = 0; i < c.framesFirst && IsMenuSessionOpening(); ++i) DrawFrame(OM_DRAW_TYPE_MINIMAL);
        ASSERT_TRUE(IsMenuSessionOpening()) << c.name;
        (void)HandleMenuWindowMessage(nullptr, c.message, c.key, 0x10001);
        EXPECT_FALSE(GetKelvaneState().IsSessionActive()) << c.name;
        EXPECT_FALSE(IsMenuSessionOpening()) << c.name;
        EXPECT_EQ(GetMenuOpeningStepCount(), 0u) << c.name;
        const std::vector<uint32_t> after = DrawFrame();
        for (uint32_t p : after) ASSERT_EQ(p, 0xDEADBEEFu) << c.name;
        TickMenuDesktop(kMenuClosingTick);
    }
}

}  // namespace
