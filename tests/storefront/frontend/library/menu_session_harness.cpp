// The catalogue session of the built library, as the game runs it: entered at the game's size,
// drawn frame after frame into a buffer of the game's layout, clicked through the game's messages
// and ended by the page's return button.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "tests/storefront/frontend/library/LibraryHarness.h"

namespace {

// A 32-bit buffer of the game's size; the menu lies at the offset inside it.
struct GameBuffer {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
    GameBuffer(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xDEADBEEFu) {}
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

// Kept in the build tree for a look at what was drawn.
void WritePortablePixmap(const GameBuffer& b, const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(PELMO_REVIEW_DIR, error);
    FILE* f = std::fopen((std::string(PELMO_REVIEW_DIR) + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", b.width, b.height);
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            const uint32_t p = b.At(x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
}

struct Colours {
    size_t distinct = 0;
    size_t black = 0;
    size_t total = 0;
};

Colours CountColours(const GameBuffer& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::set<uint32_t> seen;
    Colours c;
    for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x) {
            const uint32_t p = b.At(x, y);
            seen.insert(p);
            if (p == 0) ++c.black;
            ++c.total;
        }
    c.distinct = seen.size();
    return c;
}

// Pixels of the fixture's background picture: blue well above red.
size_t CountBackground(const GameBuffer& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    size_t n = 0;
    for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x) {
            const uint32_t p = b.At(x, y);
            const int32_t red = static_cast<int32_t>(p >> 16), blue = static_cast<int32_t>(p & 0xFF);
            if (blue > 100 && blue > red + 60) ++n;
        }
    return n;
}

class MenuSessionHarness : public LibraryHarness {
protected:
    void SetUp() override {
        LibraryHarness::SetUp();
        PutMenuData();
        ASSERT_NO_FATAL_FAILURE(LoadAndStart());
    }
    // The library loaded afresh (its usage notes are for the whole load) and started.
    void LoadAndStart() {
        ASSERT_TRUE(Load()) << dlerror();
        ASSERT_EQ(Initialize(OM_LIB_VERSION), OM_ERROR_CODE_NONE) << LastError();
        enter_ = Bind<PFN_omdll_EnterMenuSession>("omdll_EnterMenuSession");
        complete_ = Bind<PFN_omdll_IsTheMenuSessionComplete>("omdll_IsTheMenuSessionComplete");
        draw_ = Bind<PFN_omdll_DrawNextFrameIntoBuffer>("omdll_DrawNextFrameIntoBuffer");
        count_ = Bind<PFN_omdll_GetNumberOfRectsToUpdate>("omdll_GetNumberOfRectsToUpdate");
        rect_ = Bind<PFN_omdll_GetUpdateRect>("omdll_GetUpdateRect");
        message_ = Bind<PFN_omdll_HandleWindowsMessage>("omdll_HandleWindowsMessage");
    }
    void TearDown() override {
        if (handle_) Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
        LibraryHarness::TearDown();
    }
    void Draw(GameBuffer& b, uint16_t drawType = OM_DRAW_TYPE_FULL) {
        draw_(b.pixels.data(), b.width * 4, OM_BUFFER_MODE_32BIT, drawType, 1, 0);
    }
    // The frames a session takes to open (its pictures a few a frame, then its window), drawn until
    // the catalogue's background shows; false when it never does.
    bool DrawUntilOpen(GameBuffer& b) {
        for (int frame = 0; frame < kMaxOpeningFrames; ++frame) {
            Draw(b);
            if (CountBackground(b, 0, 0, b.width, b.height) > 0) return true;
        }
        return false;
    }
    // More than the fixture's pictures and the window, each at least one frame.
    static constexpr int kMaxOpeningFrames = 200;
    // A left click at a point of the game window's client area, with a frame drawn while the
    // button is down and one after, as the game's loop interleaves them.
    void Click(GameBuffer& b, int32_t x, int32_t y) {
        message_(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Draw(b);
        message_(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Draw(b);
        message_(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Draw(b);
    }

    PFN_omdll_EnterMenuSession enter_ = nullptr;
    PFN_omdll_IsTheMenuSessionComplete complete_ = nullptr;
    PFN_omdll_DrawNextFrameIntoBuffer draw_ = nullptr;
    PFN_omdll_GetNumberOfRectsToUpdate count_ = nullptr;
    PFN_omdll_GetUpdateRect rect_ = nullptr;
    PFN_omdll_HandleWindowsMessage message_ = nullptr;
};

struct SessionCase {
    const char* name;
    int32_t width;
    int32_t height;
    // Where the 1024 x 768 design lands in the game's buffer.
    float scale;
    int32_t offsetX;
    int32_t offsetY;
};

const SessionCase kSessions[] = {
    {"1024x768", 1024, 768, 1.0f, 0, 0},
    {"800x600", 800, 600, 0.78125f, 0, 0},
    {"1280x720", 1280, 720, 0.9375f, 160, 0},
};

TEST_F(MenuSessionHarness, TheCatalogueIsDrawnIntoTheGameBufferAtEachSize) {
    for (const SessionCase& c : kSessions) {
        GameBuffer b(c.width, c.height);
        ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, c.width, c.height), OM_ERROR_CODE_NONE) << c.name;
        EXPECT_EQ(complete_(), 0) << c.name;
        ASSERT_TRUE(DrawUntilOpen(b)) << c.name;
        for (int frame = 0; frame < 3; ++frame) Draw(b);
        ASSERT_EQ(count_(), 1) << c.name;
        const RECT r = rect_(0);
        EXPECT_EQ(r.left, 0) << c.name;
        EXPECT_EQ(r.top, 0) << c.name;
        EXPECT_EQ(r.right, c.width) << c.name;
        EXPECT_EQ(r.bottom, c.height) << c.name;
        WritePortablePixmap(b, std::string("harness-") + c.name + ".ppm");

        // The whole buffer was written: no byte of the fill pattern is left.
        EXPECT_EQ(CountColours(b, 0, 0, c.width, c.height).distinct > 1, true) << c.name;
        for (int32_t y = 0; y < c.height; y += 37)
            for (int32_t x = 0; x < c.width; x += 41)
                ASSERT_NE(b.At(x, y), 0xADBEEFu) << c.name << " at " << x << "," << y;
        // The border beside a centred menu stays black.
        if (c.offsetX > 0) {
            const Colours border = CountColours(b, 0, 0, c.offsetX, c.height);
            EXPECT_EQ(border.black, border.total) << c.name;
        }
        // Text was drawn on the menu: white strokes with the face's smoothed edges.
        const int32_t menuW = static_cast<int32_t>(1024 * c.scale);
        const int32_t menuH = static_cast<int32_t>(768 * c.scale);
        const Colours menu = CountColours(b, c.offsetX, c.offsetY, c.offsetX + menuW, c.offsetY + menuH);
        EXPECT_GT(menu.total - menu.black, 1000u) << c.name;
        const auto at = [&](int32_t design) { return static_cast<int32_t>(design * c.scale); };
        const Colours title =
            CountColours(b, c.offsetX + at(64), c.offsetY + at(48), c.offsetX + at(600), c.offsetY + at(80));
        EXPECT_GE(title.distinct, 4u) << c.name;
        // Where the page has no control (the middle of its right half) the background shows: the
        // data's deep blue picture, scaled to the menu.
        EXPECT_EQ(CountBackground(b, c.offsetX + at(800), c.offsetY + at(300), c.offsetX + at(960), c.offsetY + at(500)),
                  static_cast<size_t>((at(960) - at(800)) * (at(500) - at(300))))
            << c.name;
    }
}

// The entry answers before anything of the catalogue is loaded: its first frame, whole, shows the
// plain page at once, and the frames after it open the session a few pictures at a time, the
// session never taken for over meanwhile and the game's messages taken.
TEST_F(MenuSessionHarness, TheSessionOpensOverFramesShowingThePlainPageMeanwhile) {
    GameBuffer b(640, 480);
    ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE);
    Draw(b, OM_DRAW_TYPE_MINIMAL);
    ASSERT_EQ(count_(), 1);
    const RECT r = rect_(0);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    for (int32_t y = 0; y < b.height; y += 37)
        for (int32_t x = 0; x < b.width; x += 41) ASSERT_NE(b.At(x, y), 0xADBEEFu) << x << "," << y;
    EXPECT_EQ(CountBackground(b, 0, 0, b.width, b.height), 0u);
    EXPECT_EQ(complete_(), 0);
    EXPECT_EQ(message_(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)), 1);
    int frames = 0;
    while (frames < kMaxOpeningFrames && CountBackground(b, 0, 0, b.width, b.height) == 0) {
        Draw(b);
        EXPECT_EQ(complete_(), 0) << "frame " << frames;
        ++frames;
    }
    EXPECT_GT(CountBackground(b, 0, 0, b.width, b.height), static_cast<size_t>(b.width * b.height / 4));
}

TEST_F(MenuSessionHarness, TheReturnButtonEndsTheSessionAndHandsBackTheCursor) {
    for (const SessionCase& c : kSessions) {
        GameBuffer b(c.width, c.height);
        ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, c.width, c.height), OM_ERROR_CODE_NONE) << c.name;
        ASSERT_TRUE(DrawUntilOpen(b)) << c.name;
        ASSERT_EQ(complete_(), 0) << c.name;
        // The button stands at (400, 640) of the design, 224 wide.
        const int32_t x = c.offsetX + static_cast<int32_t>(512 * c.scale);
        const int32_t y = c.offsetY + static_cast<int32_t>(650 * c.scale);
        Click(b, x, y);
        EXPECT_EQ(complete_(), 1) << c.name;
        // Once complete, a draw leaves the game's buffer alone.
        std::fill(b.pixels.begin(), b.pixels.end(), 0x123456u);
        Draw(b);
        EXPECT_EQ(CountColours(b, 0, 0, c.width, c.height).distinct, 1u) << c.name;
        EXPECT_EQ(count_(), 0) << c.name;
    }
}

// Asked where its way back stands (as the binding asks before it takes the library away for an
// install), the library answers the return button's area in the game's window pixels, at each
// size: a click at its middle ends the session. Without a page in front it answers nothing.
TEST_F(MenuSessionHarness, TheWayBackAreaIsWhereTheReturnButtonStands) {
    auto value = Bind<PFN_omdll_GetValueAsString>("omdll_GetValueAsString");
    EXPECT_STREQ(value(OM_VALUE_WAY_BACK_AREA, ""), "") << "no session, no page";
    for (const SessionCase& c : kSessions) {
        GameBuffer b(c.width, c.height);
        ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, c.width, c.height), OM_ERROR_CODE_NONE) << c.name;
        ASSERT_TRUE(DrawUntilOpen(b)) << c.name;
        int left = 0, top = 0, right = 0, bottom = 0;
        const char* text = value(OM_VALUE_WAY_BACK_AREA, "");
        ASSERT_EQ(std::sscanf(text, "%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << c.name << ": " << text;
        // The point the return button's own case clicks lies in it.
        const int32_t x = c.offsetX + static_cast<int32_t>(512 * c.scale);
        const int32_t y = c.offsetY + static_cast<int32_t>(650 * c.scale);
        EXPECT_TRUE(left <= x && x < right && top <= y && y < bottom) << c.name << ": " << text;
        EXPECT_LT(right - left, c.width / 2) << c.name << ": " << text;
        Click(b, (left + right) / 2, (top + bottom) / 2);
        EXPECT_EQ(complete_(), 1) << c.name;
    }
}

// A shut-down in the middle of a session ends it: the game gets its mouse and keys back at once,
// and the session counts as complete, also once the library has been started again.
TEST_F(MenuSessionHarness, AShutDownInTheMiddleOfASessionEndsIt) {
    GameBuffer b(640, 480);
    ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE);
    Draw(b);
    ASSERT_EQ(message_(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)), 1);
    ASSERT_EQ(complete_(), 0);
    Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } messages[] = {
        {"mouse move", WM_MOUSEMOVE, 0, MAKELPARAM(20, 20)},
        {"left button", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)},
        {"key", WM_KEYDOWN, VK_LEFT, 0x4B0001},
        {"character", WM_CHAR, 'a', 0x1E0001},
    };
    for (int life = 0; life < 2; ++life) {
        for (const auto& m : messages)
            EXPECT_EQ(message_(nullptr, m.message, m.wParam, m.lParam), 0) << m.name << " in life " << life;
        EXPECT_EQ(complete_(), 1) << "life " << life;
        // Started again, the library has no session until the game enters one.
        if (life == 0) ASSERT_EQ(Initialize(OM_LIB_VERSION), OM_ERROR_CODE_NONE) << LastError();
    }
}

// A start-up in the middle of a session reads the lists afresh, which frees what the session's
// windows draw with: the session ends first, the caller is told of the mistake, and the frames and
// messages that follow touch nothing freed. A new session draws the catalogue again.
TEST_F(MenuSessionHarness, AStartUpInTheMiddleOfASessionEndsItFirst) {
    GameBuffer b(640, 480);
    ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE);
    Draw(b);
    ASSERT_EQ(message_(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)), 1);
    Draw(b, OM_DRAW_TYPE_MINIMAL);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(Initialize(OM_LIB_VERSION), OM_ERROR_CODE_NONE) << LastError();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error In Ombrisk API Usage: OM_Initialize: Called during a menu session."), std::string::npos)
        << err;
    EXPECT_EQ(complete_(), 1);
    Draw(b);
    Draw(b, OM_DRAW_TYPE_MINIMAL);
    EXPECT_EQ(message_(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20)), 0);
    ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE);
    std::fill(b.pixels.begin(), b.pixels.end(), 0u);
    ASSERT_TRUE(DrawUntilOpen(b));
    Draw(b, OM_DRAW_TYPE_MINIMAL);
    EXPECT_EQ(complete_(), 0);
    EXPECT_GT(CountBackground(b, 0, 0, b.width, b.height), static_cast<size_t>(b.width * b.height / 4));
}

// The shut-down tells a game that never asks for minimal frames that it draws whole ones for
// nothing, and one that never asks what a frame changed that it copies whole frames; a game
// stopped at its first frame (a signal right after an update put a fresh library in) had no later
// frame to ask with, and one whose session ended before any frame (the library taken away for an
// install as the visit opened) nothing to ask about: neither is told anything. Nor is a game whose
// whole frames were drawn for an update that failed (the library went at any of them).
TEST_F(MenuSessionHarness, TheShutDownAdvisesOnlyAGameThatCouldHaveAsked) {
    const std::string minimalAdvice =
        "OM_DrawNextFrameIntoBuffer was never called with 'DrawType' set to 'OM_DRAW_TYPE_MINIMAL'";
    const std::string countAdvice = "OM_GetNumberOfRectsToUpdate was never called";
    const struct {
        const char* name;
        int frames;
        bool minimalAfterFirst;
        bool askChanges;
        bool toldLastUpdateFailed;
        bool minimalAdvised;
        bool countAdvised;
    } cases[] = {
        {"whole frames only", 3, false, true, false, true, false},
        {"changes never asked", 3, true, false, false, false, true},
        {"minimal frames, changes asked", 3, true, true, false, false, false},
        {"one frame", 1, false, true, false, false, false},
        {"no frame", 0, false, false, false, false, false},
        {"whole frames told the last update failed", 3, false, true, true, false, false},
    };
    GameBuffer b(640, 480);
    for (const auto& c : cases) {
        ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE) << c.name;
        for (int i = 0; i < c.frames; ++i) {
            draw_(b.pixels.data(), b.width * 4, OM_BUFFER_MODE_32BIT,
                  i > 0 && c.minimalAfterFirst ? OM_DRAW_TYPE_MINIMAL : OM_DRAW_TYPE_FULL, 1,
                  c.toldLastUpdateFailed ? 1 : 0);
            if (c.askChanges) count_();
        }
        ::testing::internal::CaptureStderr();
        Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(minimalAdvice) != std::string::npos, c.minimalAdvised) << c.name << ": " << err;
        EXPECT_EQ(err.find(countAdvice) != std::string::npos, c.countAdvised) << c.name << ": " << err;
        Unload();
        ASSERT_NO_FATAL_FAILURE(LoadAndStart()) << c.name;
    }
}

TEST_F(MenuSessionHarness, MinimalFramesReportOnlyWhatChanged) {
    GameBuffer b(1024, 768);
    ASSERT_EQ(enter_(OM_MENU_TYPE_REFERRAL, 1024, 768), OM_ERROR_CODE_NONE);
    // The first frame of a session is whole whatever the game asks for.
    Draw(b, OM_DRAW_TYPE_MINIMAL);
    ASSERT_EQ(count_(), 1);
    EXPECT_EQ(rect_(0).right, 1024);
    EXPECT_EQ(rect_(0).bottom, 768);
    const std::vector<uint32_t> first = b.pixels;
    // With nothing moving, the next minimal frames change (almost) nothing: at most the cursor.
    Draw(b, OM_DRAW_TYPE_MINIMAL);
    Draw(b, OM_DRAW_TYPE_MINIMAL);
    const int32_t n = count_();
    int64_t area = 0;
    for (int32_t i = 0; i < n; ++i) {
        const RECT r = rect_(i);
        area += static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
    }
    EXPECT_LT(area, 1024 * 768 / 10);
    EXPECT_EQ(b.pixels, first);
}

}  // namespace
