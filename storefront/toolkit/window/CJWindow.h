// The base of every on-screen element: a node of a window tree drawn in software into frames.
#pragma once

#include <algorithm>
#include <cstdint>

#include "storefront/core/text/CRefString.h"
#include "storefront/graphics/CColour.h"
#include "storefront/blit/Rect.h"
#include "storefront/toolkit/window/WindowTypes.h"

// Defines the window node that every toolkit element derives from. Windows form a tree through
// parent, first and last child, and sibling links. A window owns its children, its scroll record
// and its placement section, and frees them when it is deleted. m_rect is placed in the parent's
// scrolled content, and SetRect derives the screen, visible and client clip rectangles from it.
// Closing is deferred: RequestClose only sets a flag, and the parent's Update later calls OnClose,
// whose default deletes the window. So a closable window must be heap-allocated and linked under a
// parent.
class CFont;
class CFrameInterface;
class CFrameLibrary;
class CSequence;
class CSkinTheme;
class CScreenWindow;
class CJScrollBar;
class CJWindow;

// Scrolling state, made on first use and dropped again when every field is back to zero.
struct WindowScroll {
    int32_t x = 0;
    int32_t y = 0;
    // Zero means the window's own width or height is used as the content size.
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    // While nonzero, Update and SetRect refresh the scroll bars.
    uint8_t on = 0;
    CJScrollBar* vertical = nullptr;
    CJScrollBar* horizontal = nullptr;
};

class CJWindow {
public:
    // Rectangles, scroll offsets and content sizes are held within this many pixels of the origin
    // (far past any screen), so that the sums of nested windows' places never overflow, whatever
    // a form's data says.
    static constexpr int32_t kCoordinateLimit = 1 << 24;

    CJWindow(CJWindow* themeSource, const char* name);
    CJWindow(CJWindow* themeSource, const CRefString& name);
    // Copying is deleted because a window holds tree links and owned pointers that a copy would
    // share.
    CJWindow(const CJWindow&) = delete;
    CJWindow& operator=(const CJWindow&) = delete;
    virtual ~CJWindow();

    virtual void SetTheme(CSkinTheme* theme) { m_theme = theme; }
    virtual CSkinTheme* GetTheme() const { return m_theme; }
    virtual void Update(float elapsed);
    virtual int32_t Query(int32_t) { return 0; }
    virtual void Draw(CFrameInterface& target);
    virtual void OnBackgroundDrawn(CFrameInterface&) {}
    virtual bool IsDimmed() const { return false; }
    // Sets a flag only. The parent's Update performs the close after this window's own update has
    // returned.
    virtual void RequestClose() { m_closePending = 1; }
    virtual bool OnClose();
    // Deletes the window itself, so it must have been made with new.
    virtual void Destroy() { delete this; }
    virtual bool CloseChildren();
    virtual void DrawOutline(CFrameInterface& target, const CColour& colour);
    virtual bool OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo);
    virtual bool OnMouseDown(int32_t button, const JPoint& point);
    virtual bool OnMouseUp(int32_t button, const JPoint& point);
    // By default a repeat is handled as a fresh press.
    virtual bool OnMouseRepeat(int32_t button, const JPoint& point) { return OnMouseDown(button, point); }
    virtual bool OnMouseMove(const JPoint& point, const JPoint& delta, CSequence*& cursorOut);
    virtual bool OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut);
    virtual void OnCaptureReleased(const JPoint&, uint32_t) {}
    virtual void OnCaptureCancelled(uint32_t) {}
    virtual bool NotifyChildren(int32_t a, int32_t b);
    virtual bool OnMouseWheel(int32_t delta, const JPoint& point);
    virtual bool OnKeyDown(uint32_t key);
    virtual bool OnShortcutKey(uint32_t character);
    virtual bool Activate() { return false; }
    virtual void SetFocus(bool on);
    virtual void OnShow(bool) {}
    virtual void OnChildNotify(CJWindow* child, int32_t code);
    virtual bool Cut(bool perform);
    virtual bool Copy(bool perform);
    virtual bool Paste(bool perform);
    virtual bool Delete(bool perform);
    virtual void Show(bool visible, bool tellParent);
    virtual bool IsVisible() const { return m_visible != 0; }
    virtual bool IsShownInTree() const;
    virtual void NotifyTree();
    virtual bool IsActive() const;
    virtual void AddChild(CJWindow* child, int32_t mode, CJWindow* reference, int32_t x, int32_t y, uint32_t flags);
    virtual void AddChildInFront(CJWindow* child, int32_t mode, CJWindow* reference, int32_t x, int32_t y,
                                 uint32_t flags);
    virtual void RemoveChild(CJWindow* child);
    virtual void ActivateChild(CJWindow* child);
    virtual void SendChildToBack(CJWindow* child);
    virtual CJWindow* NextFocusable() const;
    virtual CJWindow* PreviousFocusable() const;
    virtual void NotifyParent(int32_t code);
    virtual bool IsScreen() const { return false; }
    virtual void SetShortcutChar(uint32_t c);
    virtual int32_t SetShortcutFromText(uint32_t c);
    virtual uint32_t GetShortcutChar() const { return m_shortcutChar; }
    virtual void ClearShortcut();
    virtual void SetText(const CRefString& text);
    virtual const char* GetText() const { return m_text.c_str(); }
    virtual const CRefString& GetTextString() const { return m_text; }
    virtual CFont* GetFont() const { return m_font; }
    virtual void SetFont(CFont* font) { m_font = font; }
    virtual int32_t GetTextAsInt() const;
    virtual float GetTextAsFloat() const;
    virtual void SetTextInt(int32_t n);
    virtual void SetTextFloat(float x);
    // Colour slots 0 to 5 map straight onto m_colours. Construct fills every slot before the
    // theme's SetupWindow runs.
    virtual void SetColour0(const CColour& colour) { m_colours[0] = colour; }
    virtual void SetColour0(uint32_t r, uint32_t g, uint32_t b) { m_colours[0] = CColour(r, g, b, 255); }
    virtual const CColour& GetColour0() const { return m_colours[0]; }
    virtual void SetColour1(uint32_t r, uint32_t g, uint32_t b) { m_colours[1] = CColour(r, g, b, 255); }
    virtual void SetColour2(const CColour& colour) { m_colours[2] = colour; }
    virtual const CColour& GetColour2() const { return m_colours[2]; }
    virtual void SetColour3(uint32_t r, uint32_t g, uint32_t b) { m_colours[3] = CColour(r, g, b, 255); }
    virtual void SetColour4(uint32_t r, uint32_t g, uint32_t b) { m_colours[4] = CColour(r, g, b, 255); }
    virtual void SetColour5(uint32_t r, uint32_t g, uint32_t b) { m_colours[5] = CColour(r, g, b, 255); }
    virtual void SetRect(const Rect& rect);
    virtual const Rect& GetRect() const { return m_rect; }
    virtual void SetSize(int32_t width, int32_t height);
    virtual int32_t GetTopInset() const { return 0; }
    virtual int32_t GetLeftInset() const { return 0; }
    virtual void Place(int32_t mode, CJWindow* reference, int32_t x, int32_t y, uint32_t flags);
    virtual void GrowRectToFit(CJWindow* child, int32_t spacing);
    virtual bool IsRectTaken(const Rect& rect, const CJWindow* except) const;
    virtual bool HasChildren() const { return m_firstChild != nullptr; }
    virtual void Discard() {}
    virtual void RefreshVisibleChildren();
    virtual void LoadPlacement(const char* section, bool loadSize);
    virtual void SavePlacement(const char* section, bool saveSize);
    virtual uint32_t GetCursor(const JPoint&) { return 0; }
    virtual bool OnHover(const JPoint& point);
    virtual CFrameInterface* GetWindowTexture() const;
    virtual bool IsDefaultButton() { return false; }
    virtual bool KeepsDialogKeys() const { return false; }
    virtual void DrawLabel(CFrameInterface& target, int32_t x, int32_t y, int32_t align);
    virtual void UpdateScrollBars();

    // Tree and state.
    CJWindow* GetRoot();
    CScreenWindow* GetScreen();
    CJWindow* GetParent() const { return m_parent; }
    CJWindow* GetFirstChild() const { return m_firstChild; }
    CJWindow* GetLastChild() const { return m_lastChild; }
    CJWindow* GetNextSibling() const { return m_nextSibling; }
    CJWindow* GetPreviousSibling() const { return m_previousSibling; }
    bool HasFocus() const { return m_focus != 0; }
    void SetModal(bool on) { m_modal = on ? 1 : 0; }
    bool IsModal() const { return m_modal != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    bool IsEnabledHere() const;
    void SetTransparent(bool on);
    bool IsTransparent() const { return m_transparent != 0; }
    void SetTopmost(bool on) { m_topmost = on ? 1 : 0; }
    bool IsTopmost() const { return m_topmost != 0; }
    void SetFocusable(bool on) { m_focusable = on ? 1 : 0; }
    bool IsFocusable() const { return m_focusable != 0; }
    void SetOutlined(bool on) { m_outlined = on ? 1 : 0; }
    void SetHoverAlways(bool on) { m_hoverAlways = on ? 1 : 0; }
    void SetHoverWhenDisabled(bool on) { m_hoverWhenDisabled = on ? 1 : 0; }
    void SetTakesOwnShortcut(bool on) { m_takesOwnShortcut = on ? 1 : 0; }
    void SetTextHasShortcut(bool on) { m_textHasShortcut = on ? 1 : 0; }
    void SetDefaultPlacementFlags(uint32_t flags) { m_defaultPlacementFlags = flags; }
    uint32_t GetDefaultPlacementFlags() const { return m_defaultPlacementFlags; }
    uint32_t GetCapturedButtons() const { return m_capturedButtons; }
    const JPoint& GetCapturePosition() const { return m_capturePosition; }
    bool FocusNext();
    bool FocusPrevious();
    void CancelCapture();
    void SetSpacing(int32_t n);
    int32_t GetSpacingX() const { return m_spacingX; }
    int32_t GetSpacingY() const { return m_spacingY; }
    // The pixel count is stored in an int8_t.
    void SetSpacingX(int32_t pixels) { m_spacingX = static_cast<int8_t>(pixels); }
    void SetSpacingY(int32_t pixels) { m_spacingY = static_cast<int8_t>(pixels); }
    int32_t GetControlSpacing() const { return m_controlSpacing; }
    // 255 is stored for no shortcut and reported as -1.
    int32_t GetShortcutIndex() const { return m_shortcutIndex == 255 ? -1 : m_shortcutIndex; }
    int32_t GetShortcutLength() const { return m_shortcutLength; }
    // The index is not checked and must be 0 to 5.
    const CColour& GetColour(int index) const { return m_colours[index]; }
    void SetWidth(int32_t w) { SetSize(w, m_rect.Height()); }
    void SetHeight(int32_t h) { SetSize(m_rect.Width(), h); }
    int32_t GetWidth() const { return m_rect.Width(); }
    int32_t GetHeight() const { return m_rect.Height(); }
    void MoveTo(int32_t x, int32_t y);
    void SetLeft(int32_t x) { MoveTo(x, m_rect.y1); }
    void SetTop(int32_t y) { MoveTo(m_rect.x1, y); }
    int32_t GetClientWidth() const;
    int32_t GetClientHeight() const;
    const Rect& GetScreenRect() const { return m_screenRect; }
    const Rect& GetVisibleScreenRect() const { return m_visibleScreenRect; }
    const Rect& GetClientClipRect() const { return m_clientClip; }
    int32_t GetContentWidth() const { return m_contentWidth; }
    int32_t GetContentHeight() const { return m_contentHeight; }
    void SetContentSize(int32_t w, int32_t h);
    void SetScrollPosition(int32_t x, int32_t y);
    void SetScrollX(int32_t x) { SetScrollPosition(x, GetScrollY()); }
    void SetScrollY(int32_t y) { SetScrollPosition(GetScrollX(), y); }
    void ScrollBy(int32_t dx, int32_t dy)
    {
        // The offset and the delta are summed in 64 bits and clamped to the coordinate limit
        // before SetScrollPosition.
        SetScrollPosition(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(GetScrollX()) + dx,
                                                                   -kCoordinateLimit, kCoordinateLimit)),
                          static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(GetScrollY()) + dy,
                                                                   -kCoordinateLimit, kCoordinateLimit)));
    }
    // Without a scroll record the offsets read as 0.
    int32_t GetScrollX() const { return m_scroll ? m_scroll->x : 0; }
    int32_t GetScrollY() const { return m_scroll ? m_scroll->y : 0; }
    void SetScrolling(bool on);
    const WindowScroll* GetScrollRecord() const { return m_scroll; }
    void ShowTooltip(uint32_t drawn, const CRefString& text, int32_t x, int32_t y);
    void StartAutoRepeat(float delay, float interval);
    bool HitTest(const JPoint& point) const;
    void DrawBevel(CFont* font, CFrameInterface& target, const Rect& rect, int32_t style, uint32_t edges,
                   int32_t strong);
    // Null when no placement section is set.
    const char* GetPlacementSection() const { return m_placementSection ? m_placementSection->c_str() : nullptr; }

    static void SetWindowTextureSource(CFrameLibrary* iconLibrary, CFrameLibrary* textureLibrary);
    static void SetCursorShapeFrame(uint32_t index, CSequence* cursorImage);

protected:
    // For subclasses whose base routing they extend: offer a press to this window itself.
    bool OfferPressToSelf(int32_t button, const JPoint& point);
    // Clears a requested close before the parent's Update acts on it.
    void SetCloseless() { m_closePending = 0; }
    int32_t FontUnit() const;

    // Placed in the parent's scrolled content coordinates; the three rectangles below are derived
    // from it by SetRect.
    Rect m_rect;
    // The screen rectangle clipped to the parent's visible one, and empty when they do not
    // overlap.
    Rect m_visibleScreenRect;
    Rect m_screenRect;
    int32_t m_contentWidth = 0;
    int32_t m_contentHeight = 0;
    // The visible area expressed in this window's own scrolled content coordinates.
    Rect m_clientClip;
    uint32_t m_defaultPlacementFlags = 0;
    CSkinTheme* m_theme = nullptr;
    CRefString m_text;
    // Owned and deleted with the window; when set, the placement is saved on destruction.
    CRefString* m_placementSection = nullptr;
    uint8_t m_saveSize = 0;
    // 255 means no shortcut, so a shortcut index must be below 255.
    uint8_t m_shortcutIndex = 255;
    uint8_t m_shortcutLength = 0;
    uint8_t m_shortcutChar = 0;
    // On the root, this flag decides IsActive for the whole tree.
    uint8_t m_focus = 0;
    uint8_t m_focusable = 0;
    uint8_t m_hoverAlways = 0;
    uint8_t m_takesOwnShortcut = 0;
    uint8_t m_visible = 1;
    uint8_t m_enabled = 1;
    uint8_t m_hoverWhenDisabled = 0;
    uint8_t m_outlined = 0;
    // Stops NotifyChildren from visiting the siblings in front of this window.
    uint8_t m_modal = 0;
    uint8_t m_transparent = 0;
    uint8_t m_topmost = 0;
    uint8_t m_shownOnce = 0;
    uint8_t m_capturedButtons = 0;
    JPoint m_capturePosition;
    // -1 means unset; Construct replaces it with four font units unless the theme has set it.
    int8_t m_spacingX = -1;
    int8_t m_spacingY = -1;
    int8_t m_controlSpacing = 0;
    // On by default, so SetText turns ampersand marks into a shortcut.
    uint8_t m_textHasShortcut = 1;
    CFont* m_font = nullptr;
    CColour m_colours[6];
    // Children run from first to last. NotifyChildren and Update walk them in that order, while
    // CloseChildren closes from the last child.
    CJWindow* m_parent = nullptr;
    CJWindow* m_firstChild = nullptr;
    CJWindow* m_lastChild = nullptr;
    CJWindow* m_nextSibling = nullptr;
    CJWindow* m_previousSibling = nullptr;
    uint8_t m_closePending = 0;
    // Owned and deleted in the destructor; the scroll getters read 0 while it is null.
    WindowScroll* m_scroll = nullptr;

private:
    uint8_t m_updatingBars = 0;
    void Construct(CJWindow* themeSource, const CRefString* name);
    // Whether child is still this window's child just in front of next (the back one when next is
    // null); reads only next and this window, so child may be gone.
    bool IsLinkedBefore(const CJWindow* child, const CJWindow* next) const;
    void PrepareFocusOf(CJWindow* child);
    void LinkBack(CJWindow* child);
    void LinkFront(CJWindow* child);
    // Also used by the destructor to drop a child that did not unlink itself.
    void Unlink(CJWindow* child);
    WindowScroll& Scroll();
    void DropScrollIfIdle();
    void DrawChild(CFrameInterface& target, CJWindow* child);
    bool EditCommand(int which, bool perform);
};
