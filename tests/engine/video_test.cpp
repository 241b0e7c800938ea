// The video device on the headless backend: presented pixels, clearing and single pixels, the
// full-screen switch and back, and video capture files read back byte by byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Image.h"
#include "engine_spine_helpers.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

uint32_t bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(a) << 24);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// A started headless engine with a small display and its windowed device.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        e().state().displayWidth_ = kW;
        e().state().displayHeight_ = kH;
        SetClientSize(e().getWindowHandle(), kW, kH);
        e().createVideoDevice(false);
        ShowWindow(e().getWindowHandle(), false);
        ASSERT_NE(e().getFrameBuffer(), nullptr);
    }
    Engine& e() { return h.engine(); }
    uint32_t* fb() { return e().getFrameBuffer(); }

    static constexpr int kW = 4;
    static constexpr int kH = 3;
    HeadlessEngine h;
};

TEST_F(Video, ClearScreenGivesTruncatedBytesAndPresentShowsThem) {
    struct Case {
        float r, g, b;
        uint32_t expected;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, bgra(0, 127, 255, 255)},
        {0.0f, 0.0f, 0.0f, bgra(0, 0, 0, 255)},
        {0.2f, 0.4f, 0.6f, bgra(153, 102, 51, 255)},
        {2.0f, -1.0f, 1.0f, bgra(255, 0, 255, 255)},  // out-of-range values are held to 0..1
    };
    for (const Case& c : cases) {
        e().clearScreen(c.r, c.g, c.b);
        e().present();
        const platform::HeadlessBackend* b = platform::headlessBackend();
        ASSERT_EQ(b->lastWidth, kW);
        ASSERT_EQ(b->lastHeight, kH);
        for (uint32_t p : b->lastFrame) ASSERT_EQ(p, c.expected) << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_EQ(e().getBitsPerPixel(), 32);
}

TEST_F(Video, SetScreenPixelKeepsAlphaAndIgnoresPointsOutside) {
    e().clearScreen(0, 0, 0);
    fb()[1 * kW + 2] = bgra(9, 9, 9, 17);
    e().setScreenPixel(2, 1, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(fb()[1 * kW + 2], bgra(127, 0, 255, 17));
    const int outside[][2] = {{-1, 0}, {0, -1}, {kW, 0}, {0, kH}, {1 << 30, 1 << 30}};
    for (const auto& p : outside) e().setScreenPixel(p[0], p[1], 1, 1, 1);
    int changed = 0;
    for (int i = 0; i < kW * kH; ++i) changed += fb()[i] != bgra(0, 0, 0, 255);
    EXPECT_EQ(changed, 1);
}

TEST_F(Video, FullScreenAndBackReturnsToACaptionWindowAtTenTen) {
    HWND w = e().getWindowHandle();
    SetWindowFrame(w, 0);  // as a borderless start-up frame setting would have made it
    e().setFullscreen(true);
    EXPECT_TRUE(e().state().fullscreen_);
    EXPECT_TRUE(IsWindowFullscreen(w));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(e().getBitsPerPixel(), 32);
    ASSERT_NE(fb(), nullptr);
    e().clearScreen(0, 1, 0);
    e().present();
    EXPECT_EQ(platform::headlessBackend()->lastFrame.at(0), bgra(0, 255, 0, 255));

    e().setFullscreen(false);
    EXPECT_FALSE(e().state().fullscreen_);
    EXPECT_FALSE(IsWindowFullscreen(w));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetWindowFrame(w), 2);
    POINT p;
    ASSERT_TRUE(GetWindowPosition(w, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, kW);
    EXPECT_EQ(r.bottom, kH);
    ASSERT_NE(fb(), nullptr);
    EXPECT_EQ(fb()[0], 0u) << "a new device starts from a cleared buffer";
}

TEST_F(Video, TheModeInForceCreatesADeviceOnlyWhenThereIsNone) {
    uint32_t* before = fb();
    e().setFullscreen(false);  // already windowed, device exists: nothing happens
    EXPECT_EQ(fb(), before);
    EXPECT_FALSE(IsWindowVisible(e().getWindowHandle()));
    e().services().releaseVideo(e());
    EXPECT_EQ(fb(), nullptr);
    e().setFullscreen(false);
    EXPECT_NE(fb(), nullptr);
}

// Without a sound device full screen is still the display's own, off and on again as often as the
// player switches it: a borderless window moved to the corner was left off the top of the screen
// by a window manager, and covered no display larger than the frame.
TEST_F(Video, WithoutASoundDeviceFullScreenIsStillTheDisplays) {
    e().state().directXAvailable_ = false;
    HWND w = e().getWindowHandle();
    for (int round = 0; round < 2; ++round) {
        e().setFullscreen(true);
        EXPECT_TRUE(e().state().fullscreen_) << round;
        EXPECT_TRUE(IsWindowFullscreen(w)) << round;
        EXPECT_EQ(e().getBitsPerPixel(), 32) << round;
        EXPECT_NE(fb(), nullptr) << round;
        e().setFullscreen(false);
        EXPECT_FALSE(IsWindowFullscreen(w)) << round;
        EXPECT_EQ(GetWindowFrame(w), 2) << round;
    }
}

TEST_F(Video, PaintMessagePresents) {
    e().clearScreen(0, 0, 1);
    const int before = platform::headlessBackend()->presents;
    SendMessage(e().getWindowHandle(), WM_PAINT, 0, 0);
    EXPECT_EQ(platform::headlessBackend()->presents, before + 1);
    EXPECT_EQ(platform::headlessBackend()->lastFrame.at(5), bgra(255, 0, 0, 255));
}

TEST_F(Video, CaptureWritesOneNumberedTgaPerUpdate) {
    // Rows differ so that their order in the file shows.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            fb()[y * kW + x] = bgra(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200, static_cast<uint8_t>(10 + y));
    std::remove("video/run0.tga");
    std::remove("video/run1.tga");
    std::remove("video/run2.tga");
    e().startRecord("run");
    e().update();
    e().pause();
    e().update();  // capture goes on while paused
    e().stopRecord();
    e().update();
    struct stat st;
    EXPECT_NE(stat("video/run2.tga", &st), 0) << "no frame after stopRecord";

    for (const char* name : {"video/run0.tga", "video/run1.tga"}) {
        const std::vector<uint8_t> bytes = readFile(name);
        ASSERT_EQ(bytes.size(), 18u + kW * kH * 4) << name;
        const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kW, 0, kH, 0, 32, 8};
        for (int i = 0; i < 18; ++i) EXPECT_EQ(bytes[i], header[i]) << name << " header byte " << i;
        // The first stored row is the bottom one.
        for (int row = 0; row < kH; ++row) {
            const int y = kH - 1 - row;
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = &bytes[18 + (row * kW + x) * 4];
                EXPECT_EQ(p[0], x) << name;
                EXPECT_EQ(p[1], y) << name;
                EXPECT_EQ(p[2], 200) << name;
                EXPECT_EQ(p[3], 10 + y) << name;
            }
        }
        // The engine's own reader gives the frame buffer back.
        TgaImage image;
        ASSERT_TRUE(readTga(bytes.data(), bytes.size(), name, image)) << name;
        EXPECT_EQ(image.width, kW);
        EXPECT_EQ(image.height, kH);
        EXPECT_EQ(image.bitDepth, 32);
        ASSERT_NE(image.block, nullptr);
        ASSERT_EQ(image.block->pixels.size(), static_cast<size_t>(kW * kH));
        for (int i = 0; i < kW * kH; ++i) EXPECT_EQ(image.block->pixels[i], fb()[i]) << name << " pixel " << i;
    }
}

// Frames that cannot be written (a folder at a frame's name, a name longer than the file system
// takes) still count, so numbers keep matching updates, and the recording says so once on a line
// of its own however many frames it drops; the next recording says it again.
TEST_F(Video, FramesThatCannotBeWrittenAreCountedAndSaidOncePerRecording) {
    mkdir("video", 0755);
    // Folders with something in them: an empty folder at the name would be replaced by the frame.
    for (const char* folder : {"video/blocked0.tga", "video/blocked1.tga"}) {
        ASSERT_EQ(mkdir(folder, 0755) == 0 || errno == EEXIST, true) << folder;
        std::FILE* f = std::fopen((std::string(folder) + "/kept").c_str(), "w");
        ASSERT_NE(f, nullptr) << folder;
        std::fclose(f);
    }
    const std::string longName(300, 'n');
    const struct {
        const char* name;
        std::string record;
        int frames;
        size_t lines;  // "Recording:" lines said for the recording
    } cases[] = {
        {"a folder at every frame's name", "blocked", 2, 1},
        {"a name too long", longName, 5, 1},
        {"written frames", "fine", 3, 0},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 2; ++round) {
            testing::internal::CaptureStderr();
            e().startRecord(FixedString(c.record.c_str()));
            for (int i = 0; i < c.frames; ++i) e().update();
            EXPECT_EQ(e().state().capture_.counter(), c.frames) << c.name;
            e().stopRecord();
            const std::string said = testing::internal::GetCapturedStderr();
            size_t lines = 0;
            for (size_t at = said.find("Recording: frame"); at != std::string::npos;
                 at = said.find("Recording: frame", at + 1))
                ++lines;
            EXPECT_EQ(lines, c.lines) << c.name << ", recording " << round << ": " << said;
        }
    }
    for (const char* folder : {"video/blocked0.tga", "video/blocked1.tga"}) {
        std::remove((std::string(folder) + "/kept").c_str());
        rmdir(folder);
    }
    for (int i = 0; i < 3; ++i) std::remove(("video/fine" + std::to_string(i) + ".tga").c_str());
}

// A link planted at a frame's name is never written through: its target keeps its bytes.
TEST_F(Video, CaptureNeverWritesThroughALink) {
    mkdir("video", 0755);
    {
        std::FILE* f = std::fopen("outside.tga", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("keep", f);
        std::fclose(f);
    }
    ASSERT_EQ(symlink("../outside.tga", "video/planted0.tga"), 0);
    e().startRecord("planted");
    e().update();
    e().update();
    e().stopRecord();
    const std::vector<uint8_t> kept = readFile("outside.tga");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
    EXPECT_EQ(e().state().capture_.counter(), 2);
    std::remove("video/planted0.tga");
    std::remove("video/planted1.tga");
    std::remove("outside.tga");
}

// A link at the frames' folder is refused, and said once for the recording, not at every frame.
TEST_F(Video, ALinkAtTheFramesFolderIsSaidOnceAndNeverFollowed) {
    mkdir("elsewhere", 0755);
    ASSERT_EQ(symlink("elsewhere", "video"), 0);
    testing::internal::CaptureStderr();
    e().startRecord("linked");
    for (int i = 0; i < 5; ++i) e().update();
    e().stopRecord();
    const std::string said = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = said.find("video"); at != std::string::npos; at = said.find("video", at + 1)) ++lines;
    EXPECT_LT(lines, 3u) << said;  // at most the folder's line and the recording's, whatever the frames
    EXPECT_EQ(e().state().capture_.counter(), 5);
    struct stat st;
    EXPECT_NE(stat("elsewhere/linked0.tga", &st), 0) << "a frame went through the link";
    std::remove("video");
    rmdir("elsewhere");
}

TEST_F(Video, RecordNamesThatNameAFolderAreRefused) {
    for (const char* name : {"../escape", "a/b", "a\\b", "..", "c:x"}) {
        e().startRecord(name);
        EXPECT_FALSE(e().state().capture_.recording()) << name;
    }
    e().startRecord("ok");
    EXPECT_TRUE(e().state().capture_.recording());
    e().stopRecord();
}

}  // namespace
