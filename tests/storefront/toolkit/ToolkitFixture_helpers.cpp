// The shared toolkit test rig.
#include "ToolkitFixture.h"

#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// F and S turn the opaque font and sequence pointers back into the TestFont and TestSequence that
// AsFont and AsSequence cast them from, so every font and sequence given to TestGraphics must have
// come from those two casts.
const TestFont* F(const CFont* font) { return reinterpret_cast<const TestFont*>(font); }
const TestSequence* S(const CSequence* sequence) { return reinterpret_cast<const TestSequence*>(sequence); }

// A cursor applier that does nothing, installed in SetUp so that the mouse state has one to call
// while tests run.
void CursorApplierLog(bool) {}

}  // namespace

// FontHeight and LineHeight both answer the font's height, so with the fixture's TestFont a line
// of text is 15 pixels tall.
int32_t TestGraphics::FontHeight(const CFont* font) { return F(font)->height; }
int32_t TestGraphics::LineHeight(const CFont* font) { return F(font)->height; }
int32_t TestGraphics::GlyphHeight(const CFont* font)
{
    // A glyphHeight of zero or less falls back to the line height. With glyphHeight 20 and height
    // 15 the answer is 20, and DrawText fills a box that hangs 5 pixels below the line.
    return F(font)->glyphHeight > 0 ? F(font)->glyphHeight : F(font)->height;
}
int32_t TestGraphics::FontPointSize(const CFont* font) { return F(font)->pointSize; }

// A null sequence has an empty rectangle.
Rect TestGraphics::SequenceBounds(const CSequence* sequence) { return sequence ? S(sequence)->bounds : Rect{}; }

CFrameInterface* TestGraphics::SkinFrame(int32_t index)
{
    // The first entry with the index wins if an index is filed twice.
    for (auto& entry : skinFrames)
        if (entry.first == index)
            return entry.second;
    return nullptr;
}

CFont* TestGraphics::SkinFont(int32_t index)
{
    for (auto& entry : skinFonts)
        if (entry.first == index)
            return entry.second;
    return nullptr;
}

int32_t TestGraphics::TextWidth(const CFont* font, const CRefString& text, int32_t n)
{
    // A negative n measures the whole string; otherwise n is clamped to the length. Characters
    // with codes below 20 add no width, so with an advance of 6 the string "ab\ncd" measures 24
    // and its first 3 characters measure 12.
    const uint32_t count = n < 0 ? text.Length() : std::min<uint32_t>(static_cast<uint32_t>(n), text.Length());
    int32_t width = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (text.GetAt(i) >= 20)
            width += F(font)->advance;
    return width;
}

void TestGraphics::DrawText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y, const CRefString& text,
                            int32_t justification)
{
    // The text is recorded before drawing so that tests can assert what was drawn, even when it
    // has no width.
    drawnTexts.push_back(text.c_str());
    const int32_t w = TextWidth(font, text, -1);
    // Justification 1 centres the text on x and 2 right-aligns it at x; any other value keeps x as
    // the left edge. For example, a 30-pixel text centred at x 100 starts at 85.
    if (justification == 1)
        x -= w / 2;
    else if (justification == 2)
        x -= w;
    CColour ink(255, 255, 255, 255);
    // Each string is drawn as one solid white box, its text width wide and its glyph height tall.
    // A text of width zero fills an empty rectangle.
    target.FillRect(Rect{x, y, x + w, y + GlyphHeight(font)}, ink);
}

CRefString TestGraphics::WrapText(const CFont* font, const CRefString& text, int32_t width)
{
    // Character wrapping is enough for layout tests.
    const int32_t perLine = std::max(1, width / F(font)->advance);
    CRefString out;
    int32_t column = 0;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char c = static_cast<char>(text.GetAt(i));
        // A newline that is already in the text is kept and restarts the column count.
        if (c == '\n') {
            out += '\n';
            column = 0;
            continue;
        }
        // The break goes in before the character that would overflow the line, not after a full
        // line, so "abcdef" at 3 per line becomes "abc\ndef" with no trailing newline.
        if (column == perLine) {
            out += '\n';
            column = 0;
        }
        out += c;
        ++column;
    }
    return out;
}

int32_t TestGraphics::WrappedHeight(const CFont* font, const CRefString& text, const TextLayout& layout)
{
    // The height, the width and the drawing of wrapped text all start from the same WrapText
    // output at layout.width, so what is measured matches what is drawn.
    return FontTextBlockHeight(font, WrapText(font, text, layout.width), layout.spacing);
}

int32_t TestGraphics::WrappedWidth(const CFont* font, const CRefString& text, const TextLayout& layout)
{
    return FontMeasureTextWidth(font, WrapText(font, text, layout.width));
}

int32_t TestGraphics::DrawWrappedText(const CFont* font, CFrameInterface& target, int32_t x, int32_t y,
                                      const CRefString& text, const TextLayout& layout)
{
    return FontDrawMultiLineText(font, target, x, y, WrapText(font, text, layout.width), layout.spacing,
                                 layout.justification);
}

uint32_t TestGraphics::SequenceFrameCount(const CSequence* sequence) { return sequence ? S(sequence)->frameCount : 0; }

float TestGraphics::SequenceFramesPerSecond(const CSequence* sequence)
{
    return sequence ? S(sequence)->framesPerSecond : 0.0f;
}

CFrameInterface* TestGraphics::SequenceFrame(const CSequence* sequence, uint32_t index)
{
    // The frames vector is checked rather than frameCount, which is set on its own. A sequence may
    // report more frames than it can return, and those extra indices answer null.
    if (!sequence || index >= S(sequence)->frames.size())
        return nullptr;
    return S(sequence)->frames[index];
}

// Every sequence converts with the "Normal" blit type's registry.
ConverterRegistry* TestGraphics::SequenceRegistry(const CSequence*) { return FindBlitType("Normal"); }

CFrameInterface* TestGraphics::LibraryFrame(CFrameLibrary*, const char* name)
{
    for (auto& entry : libraryFrames)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

void TestGraphics::TileTexture(CFrameInterface& target, const CFrameInterface* texture, const Rect& dest,
                               const Rect& source)
{
    // Textures and borders are both tiled by copies with the "Normal" blit type, so a pixel test
    // draws them alike.
    TileWithCopies(target, texture, dest, source, FindBlitType("Normal"));
}

void TestGraphics::TileBorder(CFrameInterface& target, const CFrameInterface* piece, const Rect& dest,
                              const Rect& source)
{
    TileWithCopies(target, piece, dest, source, FindBlitType("Normal"));
}

bool RecordingWindow::OnMouseDown(int32_t button, const JPoint& p)
{
    // The press is logged before the base class sees it, so it shows in the log even when the base
    // consumes it. The result is true if either the base or consumeDown takes the press.
    Log("down" + std::to_string(button));
    if (armRepeat)
        StartAutoRepeat(0.5f, 0.1f);
    return CJWindow::OnMouseDown(button, p) || consumeDown;
}

bool RecordingWindow::OnMouseUp(int32_t button, const JPoint& p)
{
    // Unlike a press, a release is logged only when the base class does not handle it. The same
    // holds for keys.
    if (CJWindow::OnMouseUp(button, p))
        return true;
    Log("up" + std::to_string(button));
    return consumeUp;
}

bool RecordingWindow::OnMouseRepeat(int32_t button, const JPoint&)
{
    Log("repeat" + std::to_string(button));
    return true;
}

bool RecordingWindow::OnDoubleClick(int32_t button, const JPoint& p, bool& pressToo)
{
    Log("double" + std::to_string(button));
    // The double click is always logged. pressToo is set only when the base class declines the
    // click and askPressToo is on.
    if (CJWindow::OnDoubleClick(button, p, pressToo))
        return true;
    if (askPressToo)
        pressToo = true;
    return consumeDouble;
}

bool RecordingWindow::OnMouseDrag(const JPoint& p, const JPoint& d, uint32_t buttons, CSequence*&)
{
    // With takeDrag off the drag is declined and nothing is logged. A logged drag reads like
    // "w:drag12,30/2,-1/1": position, then delta, then the button bits.
    if (!takeDrag)
        return false;
    Log("drag" + std::to_string(p.x) + "," + std::to_string(p.y) + "/" + std::to_string(d.x) + "," +
        std::to_string(d.y) + "/" + std::to_string(buttons));
    return true;
}

void RecordingWindow::OnCaptureReleased(const JPoint&, uint32_t bit) { Log("released" + std::to_string(bit)); }

void RecordingWindow::OnCaptureCancelled(uint32_t bits) { Log("cancelled" + std::to_string(bits)); }

bool RecordingWindow::OnKeyDown(uint32_t key)
{
    if (CJWindow::OnKeyDown(key))
        return true;
    Log("key" + std::to_string(key));
    return consumeKey;
}

bool RecordingWindow::Activate()
{
    // Logs the attempt whatever the outcome; tests clear activates to make activation refuse.
    Log("activate");
    return activates;
}

bool RecordingWindow::OnHover(const JPoint& p)
{
    // Hover and update entries are logged here but left out by Joined, since they come on every
    // tick.
    Log("hover");
    return CJWindow::OnHover(p);
}

void RecordingWindow::Update(float elapsed)
{
    Log("update");
    CJWindow::Update(elapsed);
}

bool RecordingWindow::Paste(bool perform)
{
    // Paste and Copy report success both when performing and when only asked whether they could.
    Log(std::string("paste") + (perform ? "1" : "0"));
    return true;
}

bool RecordingWindow::Copy(bool perform)
{
    Log(std::string("copy") + (perform ? "1" : "0"));
    return true;
}

bool SoundListener::TakeMessage(const CMessage& message)
{
    // Only play-sound messages are collected. Every message, of any type, gets false back.
    if (message.GetTypeId() == CPlaySoundMessage::s_TypeId)
        sounds.push_back(static_cast<const CPlaySoundMessage&>(message).GetSoundFile().c_str());
    return false;
}

void ToolkitTest::SetUp()
{
    // The test clock is installed first and starts at five seconds, before any code below can read
    // the time.
    platform::setClockSource(&clock);
    clock.ticks = 5 * clock.freq;
    // Graphics and the default font must be in place before MakeScreen builds windows, whose
    // spacing is derived from the font height.
    SetToolkitGraphics(&graphics);
    SetDefaultWindowFont(AsFont(font));
    // Restores the control spacing that a test may have changed with SetSpacing, since that
    // setting carries over to windows made later.
    SetLastControlSpacing(-1);
    SetFocusVisible(false);
    ResetWindowLook();
    ClearCursorShapes();
    // The cursor applier, mouse, double-click count and key table are process-wide, so each one is
    // reset here to stop state from leaking out of the previous test.
    CMouseState::SetCursorApplier(&CursorApplierLog);
    CMouseState& mouse = CMouseState::Instance();
    mouse.SetPosition(0, 0);
    mouse.SetButtons(0);
    mouse.SetDoubleClicks(0);
    GetKeyStateTable().ResetAll();
    // Registered here and removed in TearDown, so the listener only hears sounds from the current
    // test.
    AddMessageListener(&sounds);
}

void ToolkitTest::TearDown()
{
    // The screen is destroyed before the surface it was built over, and both go before the
    // graphics and clock they use are unset below.
    screen.reset();
    surface.reset();
    RemoveMessageListener(&sounds);
    CMouseState::SetCursorApplier(nullptr);
    // Leave no released buttons behind for the next screen's first poll.
    CMouseState::Instance().SetButtons(0);
    SetDefaultWindowFont(nullptr);
    SetToolkitGraphics(nullptr);
    platform::setClockSource(nullptr);
}

CScreenWindow* ToolkitTest::MakeScreen(int32_t width, int32_t height)
{
    surface = std::make_unique<CFrame>();
    surface->Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 16);
    // The screen draws onto surface and uses the fixture's font as its own.
    screen = std::make_unique<CScreenWindow>(surface.get(), AsFont(font));
    // Settle the first poll so that later ticks see only the test's own input.
    Tick(0.0);
    // Clears the events caused by building and settling the screen, so a test's log begins with
    // its own input.
    log.clear();
    return screen.get();
}

RecordingWindow* ToolkitTest::AddRecorder(CJWindow* parent, const char* name, const Rect& rect)
{
    // The window takes parent as its theme source and logs into the fixture's log. Once added it
    // belongs to the parent, whose deletion deletes it too.
    auto* w = new RecordingWindow(parent, name, &log);
    w->SetRect(rect);
    parent->AddChild(w, 0, nullptr, 0, 0, kPlaceNoGrow);
    return w;
}

void ToolkitTest::MoveMouse(int32_t x, int32_t y) { CMouseState::Instance().SetPosition(x, y); }

void ToolkitTest::PressButton(int32_t button)
{
    CMouseState& mouse = CMouseState::Instance();
    // The button number is a bit index: button 0 sets 1 and button 2 sets 4. The screen sees the
    // change only on the next Tick.
    mouse.SetButtons(mouse.GetButtons() | (1u << button));
}

void ToolkitTest::ReleaseButton(int32_t button)
{
    CMouseState& mouse = CMouseState::Instance();
    mouse.SetButtons(mouse.GetButtons() & ~(1u << button));
}

void ToolkitTest::TypeKey(uint32_t code) { GetKeyStateTable().CharTyped(code); }

void ToolkitTest::Tick(double seconds)
{
    // The clock moves before the screen updates, so the update reads the new time. With no screen,
    // only the clock moves.
    clock.advanceSeconds(seconds);
    if (screen)
        screen->Update(static_cast<float>(seconds));
}

std::string ToolkitTest::Joined() const
{
    std::string out;
    for (const std::string& entry : log) {
        // Hover and update entries are skipped and the rest are joined with spaces, so {"a:down0",
        // "a:update", "a:up0"} becomes "a:down0 a:up0".
        if (entry.find(":update") != std::string::npos || entry.find(":hover") != std::string::npos)
            continue;
        if (!out.empty())
            out += ' ';
        out += entry;
    }
    return out;
}
