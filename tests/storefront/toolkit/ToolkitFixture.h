// Shared rig for toolkit tests: fonts and sequences with fixed metrics, a window that records the
// events it gets, and a fixture that resets the toolkit's process-wide state and drives the clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CItemTreeSource.h"
#include "storefront/object/CMessage.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/window/CJWindow.h"

// A font of fixed metrics: every character with a code of 20 or more is `advance` pixels wide.
struct TestFont {
    int32_t height = 15;
    int32_t advance = 6;
    int32_t pointSize = 12;
    // The glyphs' box, drawn solid; 0: the line height. A taller box hangs below the line, as the
    // descenders of a real face do.
    int32_t glyphHeight = 0;
};

// A cursor or picture sequence of given frames.
struct TestSequence {
    uint32_t frameCount = 1;
    float framesPerSecond = 10.0f;
    std::vector<CFrame*> frames;
    Rect bounds;
};

inline CFont* AsFont(TestFont& f) { return reinterpret_cast<CFont*>(&f); }
inline CSequence* AsSequence(TestSequence& s) { return reinterpret_cast<CSequence*>(&s); }

// An item tree from a table: items are indices into it, the root is -1.
class TableTreeSource : public CItemTreeSource {
public:
    struct Node {
        ItemHandle parent;
        const char* text;
        bool selectable = true;
    };
    explicit TableTreeSource(std::vector<Node> nodes) : m_nodes(std::move(nodes)) {}
    ItemHandle GetRoot() const override { return -1; }
    ItemHandle GetParent(ItemHandle h) const override { return h < 0 ? -1 : m_nodes[static_cast<size_t>(h)].parent; }
    void GetText(CRefString& out, ItemHandle h) const override { out = h < 0 ? "" : m_nodes[static_cast<size_t>(h)].text; }
    uint32_t GetChildCount(ItemHandle h) const override
    {
        uint32_t n = 0;
        for (const Node& node : m_nodes)
            n += node.parent == h ? 1 : 0;
        return n;
    }
    ItemHandle GetChild(ItemHandle h, uint32_t j) const override
    {
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (m_nodes[i].parent == h && j-- == 0)
                return static_cast<ItemHandle>(i);
        return -1;
    }
    bool IsEnabled(ItemHandle h) const override { return h < 0 || m_nodes[static_cast<size_t>(h)].selectable; }

private:
    std::vector<Node> m_nodes;
};

// Text is drawn as a solid block per character so that pixel tests can see where it went.
class TestGraphics : public ToolkitGraphics {
public:
    int32_t FontHeight(const CFont* font) override;
    int32_t LineHeight(const CFont* font) override;
    int32_t GlyphHeight(const CFont* font) override;
    int32_t FontPointSize(const CFont* font) override;
    int32_t TextWidth(const CFont* font, const CRefString& text, int32_t n) override;
    void DrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                  int32_t justification) override;
    CRefString WrapText(const CFont* font, const CRefString& text, int32_t width) override;
    int32_t WrappedHeight(const CFont* font, const CRefString& text, const TextLayout& layout) override;
    int32_t WrappedWidth(const CFont* font, const CRefString& text, const TextLayout& layout) override;
    int32_t DrawWrappedText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                            const TextLayout& layout) override;
    uint32_t SequenceFrameCount(const CSequence* sequence) override;
    float SequenceFramesPerSecond(const CSequence* sequence) override;
    CFrameInterface* SequenceFrame(const CSequence* sequence, uint32_t index) override;
    ConverterRegistry* SequenceRegistry(const CSequence* sequence) override;
    Rect SequenceBounds(const CSequence* sequence) override;
    CFrameInterface* LibraryFrame(CFrameLibrary* library, const char* name) override;
    CFrameInterface* SkinFrame(int32_t index) override;
    CFont* SkinFont(int32_t index) override;
    void TileTexture(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest,
                     const Rect& source) override;
    void TileBorder(CFrameInterface& target, const CFrameInterface* piece, const Rect& dest,
                    const Rect& source) override;

    std::vector<std::string> drawnTexts;
    // Names LibraryFrame answers, with their frames.
    std::vector<std::pair<std::string, CFrameInterface*>> libraryFrames;
    // By library index; other indices answer null.
    std::vector<std::pair<int32_t, CFrameInterface*>> skinFrames;
    std::vector<std::pair<int32_t, CFont*>> skinFonts;
};

// A window that logs every event as "<name>:<event>" and answers as configured.
class RecordingWindow : public CJWindow {
public:
    RecordingWindow(CJWindow* themeSource, const char* name, std::vector<std::string>* log)
        : CJWindow(themeSource, name), m_log(log), m_name(name)
    {
    }
    ~RecordingWindow() override { Log("deleted"); }

    bool consumeDown = false;
    bool consumeUp = false;
    bool consumeKey = false;
    bool consumeDouble = false;
    bool askPressToo = false;
    bool takeDrag = false;
    bool activates = true;
    uint32_t cursorShape = 0;
    bool armRepeat = false;

    bool OnMouseDown(int32_t button, const JPoint& p) override;
    bool OnMouseUp(int32_t button, const JPoint& p) override;
    bool OnMouseRepeat(int32_t button, const JPoint& p) override;
    bool OnDoubleClick(int32_t button, const JPoint& p, bool& pressToo) override;
    bool OnMouseDrag(const JPoint& p, const JPoint& d, uint32_t buttons, CSequence*& cursorOut) override;
    void OnCaptureReleased(const JPoint& p, uint32_t bit) override;
    void OnCaptureCancelled(uint32_t bits) override;
    bool OnKeyDown(uint32_t key) override;
    bool Activate() override;
    bool OnHover(const JPoint& p) override;
    void Update(float elapsed) override;
    uint32_t GetCursor(const JPoint&) override { return cursorShape; }
    bool Paste(bool perform) override;
    bool Copy(bool perform) override;

    void Log(const std::string& what) const
    {
        if (m_log)
            m_log->push_back(m_name + ":" + what);
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Collects the sounds broadcast through the message bus.
class SoundListener : public CMessageListener {
public:
    bool TakeMessage(const CMessage& message) override;
    std::vector<std::string> sounds;
};

// Members are public so that table rows given as lambdas can build their scenes.
class ToolkitTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A screen over a 16-bit frame of the given size.
    CScreenWindow* MakeScreen(int32_t width = 320, int32_t height = 240);
    // A child with a rectangle, added at the back without growing the parent.
    RecordingWindow* AddRecorder(CJWindow* parent, const char* name, const Rect& rect);

    void MoveMouse(int32_t x, int32_t y);
    void PressButton(int32_t button);
    void ReleaseButton(int32_t button);
    void TypeKey(uint32_t code);
    void Tick(double seconds = 0.016);
    std::string Joined() const;

    platform::ManualClock clock;
    TestGraphics graphics;
    TestFont font;
    std::vector<std::string> log;
    SoundListener sounds;
    std::unique_ptr<CFrame> surface;
    std::unique_ptr<CScreenWindow> screen;
};
