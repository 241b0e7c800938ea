// Window construction and destruction, text and shortcuts, rectangles, visibility and scrolling state.
#include "storefront/toolkit/window/CJWindow.h"

#include <cctype>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/theme/CJWindowClassicTheme.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// Builds, updates and tears down windows, and handles their text, geometry and scrolling.
// Construction takes the theme from the source window or falls back to the classic theme. It sets
// default colours and leaves the spacings at -1 so the theme's SetupWindow can set them first;
// anything still unset is then filled from the font size. Update runs each child and then performs
// any close the child requested. SetText strips ampersand marks into a shortcut index and length.
// SetRect clamps the rectangle, derives the screen, visible and clip rectangles from the parent's,
// and then repeats this down through every child.
uint8_t UpperByte(uint32_t c) { return static_cast<uint8_t>(std::toupper(static_cast<int>(c & 0xFF))); }

}  // namespace

CJWindow::CJWindow(CJWindow* themeSource, const char* name)
{
    // A null name passes null to Construct, so SetText is never called; only a non-null name is
    // wrapped.
    CRefString text(name ? name : "");
    Construct(themeSource, name ? &text : nullptr);
}

CJWindow::CJWindow(CJWindow* themeSource, const CRefString& name)
{
    // A wide name is taken in its file form, which keeps every character as 8-bit text.
    CRefString text;
    // EncodeForFile is the form SetText recognises and decodes again.
    if (name.IsWide())
        name.EncodeForFile(text);
    else
        text = name;
    Construct(themeSource, &text);
}

void CJWindow::Construct(CJWindow* themeSource, const CRefString* name)
{
    m_closePending = 0;
    m_font = GetDefaultWindowFont();
    m_theme = nullptr;
    // Called from the constructor, SetTheme and GetTheme dispatch to CJWindow's own versions, not
    // to a subclass's. A source with no theme still ends on the classic one.
    if (themeSource)
        SetTheme(themeSource->GetTheme());
    if (!m_theme)
        SetTheme(GetClassicTheme());
    m_spacingX = -1;
    m_spacingY = -1;
    // Defaults are set before SetupWindow, so the theme can override any of them.
    SetColour1(186, 186, 186);
    SetColour0(0, 0, 0);
    SetColour3(96, 86, 79);
    SetColour4(101, 91, 85);
    SetColour5(0, 0, 0);
    SetColour2(CColour(63, 154, 255, 255));
    m_theme->SetupWindow(this, themeSource);
    // Copied after SetupWindow, so the source's transparency is the final value.
    if (themeSource)
        m_transparent = themeSource->m_transparent;
    // The spacings still at -1 were not set by the theme. For example, a font 15 pixels high gives
    // a unit of 3 and a spacing of 12.
    const int32_t unit = FontUnit();
    if (m_spacingX == -1)
        m_spacingX = static_cast<int8_t>(4 * unit);
    if (m_spacingY == -1)
        m_spacingY = static_cast<int8_t>(4 * unit);
    // A negative last spacing means none has been recorded yet, and SetSpacing(2) records one.
    // Later windows then reuse that recorded value, so windows made one after another share their
    // control spacing.
    if (GetLastControlSpacing() < 0)
        SetSpacing(2);
    else
        m_controlSpacing = static_cast<int8_t>(GetLastControlSpacing());
    SetupWindowLook();
    if (name && !name->IsEmpty())
        SetText(*name);
}

CJWindow::~CJWindow()
{
    // Set first, before any child or link is torn down.
    SetTreeChanged(true);
    // An armed auto-repeat or tooltip window must not outlive the window it names.
    if (CScreenWindow* screen = CScreenWindow::GetCurrentScreen(); screen && screen != this)
        screen->ForgetWindow(this);
    // The placement is saved while the children and the rectangles are still intact.
    if (m_placementSection)
        SavePlacement(m_placementSection->c_str(), m_saveSize != 0);
    // Deleting a child runs its destructor, which normally calls RemoveChild on this window and so
    // advances m_firstChild.
    while (m_firstChild) {
        CJWindow* child = m_firstChild;
        delete child;
        // A child that did not unlink itself must not be deleted twice.
        if (m_firstChild == child)
            Unlink(child);
    }
    // The window detaches itself from its parent only after its own children are gone.
    if (m_parent)
        m_parent->RemoveChild(this);
    // The scroll record and the placement section are owned by the window and freed here.
    delete m_scroll;
    m_scroll = nullptr;
    delete m_placementSection;
    m_placementSection = nullptr;
}

// Integer division; a 14-pixel font gives 2.
int32_t CJWindow::FontUnit() const { return FontHeight(m_font) / 5; }

void CJWindow::Update(float elapsed)
{
    for (CJWindow* child = m_firstChild; child;) {
        // The next sibling is taken before the update, because the child may delete itself during
        // it.
        CJWindow* next = child->m_nextSibling;
        child->Update(elapsed);
        // A window's close runs here, once its whole update has returned: a derived update goes on
        // using the window after this base part, so the window cannot delete itself in it. The
        // child may also have deleted itself; it is touched only while it is still linked here.
        if (IsLinkedBefore(child, next) && child->m_closePending)
            child->OnClose();
        child = next;
    }
    // Scroll bars are brought up to date after every child has updated.
    if (m_scroll && m_scroll->on)
        UpdateScrollBars();
    // A root's close is left to its owner, which holds the pointer that deleting it would leave
    // dangling.
}

bool CJWindow::IsLinkedBefore(const CJWindow* child, const CJWindow* next) const
{
    // If next is still linked, its previous sibling must be child; if next is null, child must be
    // the last child. Either way only live windows are read.
    return (next ? next->m_previousSibling : m_lastChild) == child;
}

bool CJWindow::OnClose()
{
    // The base close always agrees and deletes the window through Destroy.
    Destroy();
    return true;
}

bool CJWindow::CloseChildren()
{
    // Children close from the back (the last child) forward. The first child that refuses stops
    // the loop with false.
    while (CJWindow* last = m_lastChild) {
        if (!last->OnClose())
            return false;
        // A child that agreed to close but is still here would be asked forever.
        if (m_lastChild == last)
            return false;
    }
    return true;
}

bool CJWindow::NotifyChildren(int32_t a, int32_t b)
{
    // Returns true if any visited child, or any descendant below it, reported handling. With no
    // children it returns false.
    bool any = false;
    for (CJWindow* child = m_firstChild; child; child = child->m_nextSibling) {
        if (child->IsVisible() && child->IsEnabled() && child->NotifyChildren(a, b))
            any = true;
        // A modal child ends the walk after itself, so the siblings in front of it are not
        // visited.
        if (child->m_modal)
            break;
    }
    return any;
}

void CJWindow::OnChildNotify(CJWindow* child, int32_t code)
{
    // Code 2 stops at this window; every other code is passed up to the root.
    if (code != 2 && m_parent)
        m_parent->OnChildNotify(child, code);
}

void CJWindow::NotifyParent(int32_t code)
{
    if (m_parent)
        m_parent->OnChildNotify(this, code);
}

void CJWindow::Show(bool visible, bool tellParent)
{
    const uint8_t flag = visible ? 1 : 0;
    // Showing a shown window or hiding a hidden one does nothing, and OnShow is not called.
    if (flag == m_visible)
        return;
    m_visible = flag;
    if (!visible)
        SetTreeChanged(true);
    OnShow(visible);
    if (tellParent && m_parent) {
        // Showing a window activates it; hiding it activates the sibling in front of it, if there
        // is one.
        if (visible)
            m_parent->ActivateChild(this);
        else if (m_nextSibling)
            m_parent->ActivateChild(m_nextSibling);
    }
}

// A window counts as shown only if it and every ancestor are visible.
bool CJWindow::IsShownInTree() const { return IsVisible() && (!m_parent || m_parent->IsShownInTree()); }

void CJWindow::NotifyTree()
{
    for (CJWindow* child = m_firstChild; child; child = child->m_nextSibling)
        child->NotifyTree();
}

// Only the root's focus flag decides; every window in a tree answers the same.
bool CJWindow::IsActive() const { return m_parent ? m_parent->IsActive() : m_focus != 0; }

void CJWindow::SetShortcutChar(uint32_t c) { m_shortcutChar = UpperByte(c); }

// Works only while no shortcut is set. It looks for the character's low byte and then for its
// other case. For example, with the text "Save" and c = 's', no 's' is found, 'S' is found at 0,
// and the shortcut becomes index 0 with character 'S'.
int32_t CJWindow::SetShortcutFromText(uint32_t c)
{
    if (m_shortcutIndex != 255)
        return -1;
    int32_t index = m_text.Find(static_cast<char16_t>(c & 0xFF));
    if (index < 0) {
        const int other = std::isupper(static_cast<int>(c & 0xFF)) ? std::tolower(static_cast<int>(c & 0xFF))
                                                                    : std::toupper(static_cast<int>(c & 0xFF));
        index = m_text.Find(static_cast<char16_t>(other));
    }
    // An index of 255 or more does not fit the byte, where 255 already means none.
    if (index < 0 || index >= 255)
        return -1;
    m_shortcutIndex = static_cast<uint8_t>(index);
    m_shortcutLength = 1;
    m_shortcutChar = UpperByte(c);
    return index;
}

void CJWindow::ClearShortcut()
{
    // The value 255 means no shortcut; GetShortcutIndex reports it as -1.
    m_shortcutIndex = 255;
    m_shortcutLength = 0;
    m_shortcutChar = 0;
}

void CJWindow::SetText(const CRefString& text)
{
    ClearShortcut();
    m_text = text;
    // The file form made by the CRefString constructor is turned back into its wide text here.
    if (m_text.Find("UNICODE-HEX<") >= 0)
        m_text.DecodeFromFile();
    if (!m_textHasShortcut)
        return;
    // Trace of "&File": the ampersand at 0 is removed to give "File", and the shortcut is index 0,
    // length 1, character 'F'.
    const int32_t first = m_text.Find(u'&');
    if (first < 0)
        return;
    const uint32_t i = static_cast<uint32_t>(first);
    m_text.Delete(i, 1);
    // A character with code 1 straight after the mark is removed as well.
    if (i < m_text.Length() && m_text.GetAt(i) == 1)
        m_text.Delete(i, 1);
    // The index is kept in one byte; a mark further on underlines nothing.
    const bool keep = i < 255;
    // Trace of "a&bc&d": the first mark at 1 is removed to give "abc&d". The second is found at 3
    // and removed to give "abcd", so the index is 1 and the length is 2. The shortcut character
    // stays 0 in this case.
    const int32_t second = m_text.Find(u'&', i);
    if (second >= 0) {
        m_text.Delete(static_cast<uint32_t>(second), 1);
        if (keep) {
            m_shortcutIndex = static_cast<uint8_t>(i);
            const uint32_t run = static_cast<uint32_t>(second) - i;
            m_shortcutLength = static_cast<uint8_t>(run > 255 ? 255 : run);
        }
        return;
    }
    if (!keep)
        return;
    m_shortcutIndex = static_cast<uint8_t>(i);
    m_shortcutLength = 1;
    m_shortcutChar = i < m_text.Length() ? UpperByte(m_text.GetAt(i)) : 0;
}

// Base 10; a text that does not start with a number gives 0.
int32_t CJWindow::GetTextAsInt() const { return static_cast<int32_t>(std::strtol(m_text.c_str(), nullptr, 10)); }

float CJWindow::GetTextAsFloat() const { return std::strtof(m_text.c_str(), nullptr); }

void CJWindow::SetTextInt(int32_t n)
{
    // 16 bytes hold any int32, which needs at most 11 characters.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", n);
    SetText(CRefString(buffer));
}

void CJWindow::SetTextFloat(float x)
{
    char buffer[48];
    // %g keeps six significant digits, so 1234567 becomes "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(x));
    SetText(CRefString(buffer));
}

namespace {

int32_t HeldCoordinate(int64_t v)
{
    // Clamps to plus or minus kCoordinateLimit, so any sum of two held values fits in int32.
    return static_cast<int32_t>(std::clamp<int64_t>(v, -CJWindow::kCoordinateLimit, CJWindow::kCoordinateLimit));
}

Rect HeldRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    return Rect{HeldCoordinate(x1), HeldCoordinate(y1), HeldCoordinate(x2), HeldCoordinate(y2)};
}

}  // namespace

void CJWindow::SetRect(const Rect& given)
{
    const Rect rect = HeldRect(given.x1, given.y1, given.x2, given.y2);
    m_rect = rect;
    // A nonzero content size in the scroll record wins; otherwise the rectangle's own size is
    // used.
    m_contentWidth = m_scroll && m_scroll->contentWidth ? m_scroll->contentWidth : rect.Width();
    m_contentHeight = m_scroll && m_scroll->contentHeight ? m_scroll->contentHeight : rect.Height();
    if (m_parent) {
        // The origin is the parent's screen corner minus its scroll. For example, a parent at x
        // 100 scrolled by 30 puts a child with x1 10 at screen x 80.
        const int64_t ox = static_cast<int64_t>(m_parent->m_screenRect.x1) - m_parent->GetScrollX();
        const int64_t oy = static_cast<int64_t>(m_parent->m_screenRect.y1) - m_parent->GetScrollY();
        m_screenRect = HeldRect(rect.x1 + ox, rect.y1 + oy, rect.x2 + ox, rect.y2 + oy);
        m_visibleScreenRect = m_screenRect;
        // A child entirely outside the parent's visible area gets an empty visible rectangle.
        if (!ClipRect(m_parent->m_visibleScreenRect, m_visibleScreenRect))
            m_visibleScreenRect = Rect{};
    } else {
        m_screenRect = rect;
        m_visibleScreenRect = rect;
    }
    m_clientClip = m_visibleScreenRect;
    // Turns the visible rectangle into the window's scrolled content coordinates. A window at
    // screen x 80, fully visible and unscrolled, gets a clip starting at 0.
    m_clientClip.Offset(GetScrollX() - m_screenRect.x1, GetScrollY() - m_screenRect.y1);
    if (m_scroll && m_scroll->on)
        UpdateScrollBars();
    // Each child is recomputed from its unchanged rectangle, so the parent's rectangles must
    // already be final.
    for (CJWindow* child = m_firstChild; child; child = child->m_nextSibling)
        child->SetRect(child->m_rect);
}

void CJWindow::SetSize(int32_t width, int32_t height)
{
    // The top-left corner is kept; the new far edge is summed in 64 bits before clamping.
    SetRect(HeldRect(m_rect.x1, m_rect.y1, static_cast<int64_t>(m_rect.x1) + width,
                     static_cast<int64_t>(m_rect.y1) + height));
}

void CJWindow::MoveTo(int32_t x, int32_t y)
{
    // The size is kept and the window moves to x, y.
    SetRect(HeldRect(x, y, static_cast<int64_t>(x) + m_rect.Width(), static_cast<int64_t>(y) + m_rect.Height()));
}

void CJWindow::RefreshVisibleChildren()
{
    for (CJWindow* child = m_firstChild; child; child = child->m_nextSibling)
        if (IsVisible())
            child->RefreshVisibleChildren();
}

CJWindow* CJWindow::GetRoot()
{
    CJWindow* w = this;
    while (w->m_parent)
        w = w->m_parent;
    return w;
}

CScreenWindow* CJWindow::GetScreen()
{
    CJWindow* root = GetRoot();
    // Null when the root is not a screen, so tooltips and auto-repeat do nothing in a detached
    // tree.
    return root->IsScreen() ? static_cast<CScreenWindow*>(root) : nullptr;
}

// Looks only at this window and its direct parent, not at any higher ancestor.
bool CJWindow::IsEnabledHere() const { return m_enabled && (!m_parent || m_parent->m_enabled); }

void CJWindow::SetTransparent(bool on)
{
    // The flag is pushed down to every descendant.
    m_transparent = on ? 1 : 0;
    for (CJWindow* child = m_firstChild; child; child = child->m_nextSibling)
        child->SetTransparent(on);
}

void CJWindow::SetSpacing(int32_t n)
{
    // n is counted in font units: a unit of 3 with n = 2 gives 6. The value is also recorded for
    // the next window that is built.
    m_controlSpacing = static_cast<int8_t>(FontUnit() * n);
    SetLastControlSpacing(m_controlSpacing);
}

bool CJWindow::HitTest(const JPoint& p) const
{
    const Rect& r = m_visibleScreenRect;
    // Half-open bounds on the visible rectangle, so an empty visible rectangle never hits.
    return p.x >= r.x1 && p.x < r.x2 && p.y >= r.y1 && p.y < r.y2;
}

void CJWindow::ShowTooltip(uint32_t drawn, const CRefString& text, int32_t x, int32_t y)
{
    if (CScreenWindow* screen = GetScreen())
        screen->ShowTooltip(drawn, this, text, x, y);
}

void CJWindow::StartAutoRepeat(float delay, float interval)
{
    if (CScreenWindow* screen = GetScreen())
        screen->ArmAutoRepeat(this, delay, interval);
}

CFrameInterface* CJWindow::GetWindowTexture() const
{
    // The theme's texture wins; without one, the default texture is chosen by whether the tree is
    // active.
    if (CFrameInterface* texture = m_theme ? m_theme->GetTextureFor(const_cast<CJWindow*>(this)) : nullptr)
        return texture;
    return GetDefaultWindowTexture(IsActive());
}

void CJWindow::SetWindowTextureSource(CFrameLibrary* iconLibrary, CFrameLibrary* textureLibrary)
{
    SetTextureSource(iconLibrary, textureLibrary);
}
