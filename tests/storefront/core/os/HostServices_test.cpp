// Key-repeat timing, the clipboard, the cursor, the host-window record and the mutex holder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Clipboard.h"
#include "platform/Cursor.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/core/os/CMutex.h"
#include "storefront/core/os/ClipboardBuffer.h"
#include "storefront/core/os/KeyRepeat.h"
#include "storefront/core/os/MouseCursor.h"

namespace {

TEST(KeyRepeat, DelayAndRateFromTheSettings) {
    struct Case {
        const char* name;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"delay 0", KeyRepeatDelayForSetting(0), 0.25f},
        {"delay 1", KeyRepeatDelayForSetting(1), 0.5f},
        {"delay 3", KeyRepeatDelayForSetting(3), 1.0f},
        {"speed 31", KeyRepeatRateForSetting(31), 1.0f / 30.0f},
        {"speed 0", KeyRepeatRateForSetting(0), 0.4f},
        {"speed 15", KeyRepeatRateForSetting(15), static_cast<float>(16.0 / 31.0 * 0.36666667 + 1.0 / 30.0)},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-6) << c.name;

    SetKeyboardRepeatSettings(0, 0);
    EXPECT_NEAR(GetKeyRepeatDelay(), 0.25f, 1e-6);
    EXPECT_NEAR(GetKeyRepeatRate(), 0.4f, 1e-6);
    // This leaves the repeat settings at 1 and 31 for later tests, since they are global.
    SetKeyboardRepeatSettings(1, 31);
}

// The platform clipboard is shared by the whole process, so each test starts and ends with it
// empty.
class ClipboardBufferTest : public ::testing::Test {
protected:
    void SetUp() override { platform::clipboardClear(); }
    void TearDown() override { platform::clipboardClear(); }
};

TEST_F(ClipboardBufferTest, TextWithAnEmbeddedNulStopsThere) {
    // Five bytes are put, but the NUL at index 2 cuts the text. The size of 3 counts "ab" plus its
    // terminator.
    PutTextOnClipboard("ab\0cd", 5);
    uint32_t size = 0;
    char* text = static_cast<char*>(GetClipboardBuffer("Text", &size));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(text, "ab");
    std::free(text);
}

// Text another program put without its terminating zero is fetched terminated, as the edit
// boxes paste it (found by fuzzing the clipboard text).
TEST_F(ClipboardBufferTest, TextWithoutItsZeroIsFetchedTerminated) {
    const struct {
        const char* name;
        std::string bytes;
        const char* fetched;
    } cases[] = {
        {"no zero", "no zero at the end", "no zero at the end"},
        {"zero inside", std::string("ab\0cd", 5), "ab"},
        {"empty", "", ""},
    };
    // Each clipboardPut replaces the bytes from the previous case, and each case gets a fresh
    // holder.
    for (const auto& c : cases) {
        platform::clipboardPut(CF_TEXT, c.bytes.data(), c.bytes.size());
        CClipboardTextHolder holder;
        FetchClipboardText(holder);
        ASSERT_NE(holder.m_Text, nullptr) << c.name;
        EXPECT_STREQ(holder.m_Text, c.fetched) << c.name;
    }
}

TEST_F(ClipboardBufferTest, FormatNames) {
    // Any spelling of "Text" that differs only in case maps to CF_TEXT, and the size includes the
    // terminator passed in.
    SetClipboardBuffer("text", "hi", 3);  // any case of "Text" is the plain-text format
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::clipboardGet(CF_TEXT, &bytes));
    EXPECT_EQ(bytes.size(), 3u);

    const uint8_t blob[] = {1, 2, 3, 0, 5};
    SetClipboardBuffer("Ombrisk Blob", blob, sizeof blob);
    // Other names become registered formats, and names that differ only in case get the same id.
    // Registered ids start at 0xC000.
    const UINT registered = RegisterClipboardFormatA("ombrisk blob");
    EXPECT_GE(registered, 0xC000u);
    ASSERT_TRUE(platform::clipboardGet(registered, &bytes));
    EXPECT_EQ(bytes.size(), sizeof blob);
    EXPECT_FALSE(platform::clipboardGet(CF_TEXT, &bytes));  // setting a format emptied the rest

    uint32_t size = 0;
    // GetClipboardBuffer returns a malloc'd copy, which the caller frees.
    void* copy = GetClipboardBuffer("OMBRISK BLOB", &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(copy, blob, sizeof blob), 0);
    std::free(copy);
    EXPECT_EQ(GetClipboardBuffer("Text", nullptr), nullptr);
}

// Each fetch frees the holder's previous text. An empty clipboard leaves the text null, and
// GetClipboardTextHolder always returns the same holder.
TEST_F(ClipboardBufferTest, FetchReplacesTheHolderText) {
    CClipboardTextHolder holder;
    PutTextOnClipboard("first", 5);
    FetchClipboardText(holder);
    ASSERT_NE(holder.m_Text, nullptr);
    EXPECT_STREQ(holder.m_Text, "first");
    platform::clipboardClear();
    FetchClipboardText(holder);  // the old text is freed, nothing replaces it
    EXPECT_EQ(holder.m_Text, nullptr);
    EXPECT_EQ(&GetClipboardTextHolder(), &GetClipboardTextHolder());
}

// A backend with a system clipboard and nothing else, to see the text cross in UTF-8.
class ClipboardBackend : public platform::Backend {
public:
    // The backend writes through the caller's string, so that string must outlive the backend.
    explicit ClipboardBackend(std::string* systemText) : text_(systemText) {}
    const char* name() const override { return "clipboard-only"; }
    bool hasDisplay() const override { return false; }
    bool createWindow(HWND, platform::WindowState&) override { return false; }
    void destroyWindow(HWND, platform::WindowState&) override {}
    void pumpEvents() override {}
    void showWindow(platform::WindowState&, bool) override {}
    void setTitle(platform::WindowState&) override {}
    void resize(platform::WindowState&) override {}
    bool present(platform::WindowState&, const uint32_t*, int, int, int) override { return false; }
    bool setFullscreen(platform::WindowState&, bool) override { return false; }
    void setSystemCursorVisible(bool visible) override { cursorVisible = visible; }
    bool mousePosition(platform::WindowState&, int*, int*) override { return false; }
    void warpMouse(platform::WindowState&, int, int) override {}
    void raise(platform::WindowState&) override {}
    int messageBox(const char*, const char*, UINT) override { return -1; }
    bool hasClipboard() const override { return true; }
    bool setClipboardText(const char* utf8) override {
        *text_ = utf8;
        return true;
    }
    bool getClipboardText(std::string* utf8) override {
        if (text_->empty()) return false;
        *utf8 = *text_;
        return true;
    }
    bool cursorVisible = true;

private:
    std::string* text_;
};

// On the way out, 8-bit text is converted to UTF-8. On the way in, characters with no 8-bit form
// become '?', so "€ é" arrives as "? \xE9" with size 4, which is three bytes plus the terminator.
TEST_F(ClipboardBufferTest, SystemClipboardTextIsUtf8) {
    std::string system;
    platform::setBackend(std::make_unique<ClipboardBackend>(&system));
    PutTextOnClipboard("caf\xE9", 4);
    EXPECT_EQ(system, "caf\xC3\xA9");
    system = "\xE2\x82\xAC \xC3\xA9";  // a euro sign has no 8-bit form
    uint32_t size = 0;
    char* text = static_cast<char*>(GetClipboardBuffer("Text", &size));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "? \xE9");
    EXPECT_EQ(size, 4u);
    std::free(text);
    system.clear();
    EXPECT_EQ(GetClipboardBuffer("Text", nullptr), nullptr);

    // Hiding and showing the cursor also reach the backend's system cursor. Resetting the backend
    // to null afterwards keeps it out of later tests.
    auto* backend = static_cast<ClipboardBackend*>(platform::currentBackend());
    HideMouseCursor();
    EXPECT_FALSE(backend->cursorVisible);
    ShowMouseCursor();
    EXPECT_TRUE(backend->cursorVisible);
    platform::setBackend(nullptr);
}

// Hide saves the current cursor and clears it, and Show restores what was saved. With nothing
// saved, Show falls back to the arrow.
TEST(MouseCursor, HideKeepsTheCursorForShow) {
    SetCursor(nullptr);
    ShowMouseCursor();  // nothing hidden yet: the arrow
    EXPECT_EQ(GetCursor(), LoadArrowCursor());
    HideMouseCursor();
    EXPECT_EQ(GetCursor(), nullptr);
    ShowMouseCursor();
    EXPECT_EQ(GetCursor(), LoadArrowCursor());
    SetMousePosition(10, 10);  // no host window yet: nothing to place it in, and no crash
}

// The host-window record starts with no window, and BringToFront then does nothing.
TEST(CHostWindow, ZeroedRecord) {
    CHostWindow& host = CHostWindow::Instance();
    EXPECT_EQ(&host, &CHostWindow::Instance());
    EXPECT_EQ(host.m_HostWindow, nullptr);
    host.BringToFront();  // nothing without a window
}

// The holder's mutex can be locked twice on the same thread, so each Lock needs a matching Unlock.
// CallOnThis calls the function with the pointer and returns that same pointer.
TEST(CMutex, HolderLocksAgainOnTheSameThread) {
    CMutexHolder holder;
    ASSERT_NE(holder.GetMutex(), nullptr);
    holder.Lock();
    holder.Lock();
    holder.Unlock();
    holder.Unlock();
    CMutex* m = CMutex::Create();
    ASSERT_NE(m, nullptr);
    m->Lock();
    m->Unlock();
    delete m;
    int value = 1;
    EXPECT_EQ(CallOnThis(&value, [](int* v) { *v += 1; }), &value);
    EXPECT_EQ(value, 2);
}

}  // namespace
