// Placement of a window by rule, growth of parents to hold their children, and placements kept
// in the settings file between runs.
#include "storefront/core/files/ConfigIni.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/window/CJWindow.h"

namespace {

// The horizontal offset -1000 asks for by mode.
int32_t DefaultDx(int32_t mode, const CJWindow* parent)
{
    // Modes 1 to 4 and 23 use the parent's horizontal spacing, modes 9, 10, 19 and 22 use 0, and
    // every other mode uses the vertical spacing. With no parent the result is 0.
    switch (mode) {
    case 1: case 2: case 3: case 4: case 23: return parent ? parent->GetSpacingX() : 0;
    case 9: case 10: case 19: case 22: return 0;
    default: return parent ? parent->GetSpacingY() : 0;
    }
}

}  // namespace

void CJWindow::Place(int32_t mode, CJWindow* reference, int32_t x, int32_t y, uint32_t flags)
{
    CJWindow* parent = m_parent;
    // The parent's default flags are merged in before the mode test, so they can set kPlaceNoGrow
    // or kPlaceNoGap for every child.
    if (parent)
        flags |= parent->m_defaultPlacementFlags;
    if (mode == 0)
        return;
    // Mode 8 goes below the previous sibling; with no sibling it falls back to the parent's
    // top-left inset.
    if (mode == 8 && !m_previousSibling)
        mode = 1;
    const int32_t unit = FontUnit();
    int32_t dx;
    if (x == kDefaultSpacing)
        dx = DefaultDx(mode, parent);
    else
        dx = (flags & kPlacePixels) ? x : x * unit;
    int32_t dy;
    if (y == kDefaultSpacing)
        dy = (mode == 9 || mode == 10) ? (parent ? parent->GetSpacingY() : 0) : mode == 22 ? 1 : dx;
    else
        dy = (flags & kPlacePixels) ? y : y * unit;

    // Modes that name no reference take the previous sibling.
    switch (mode) {
    // These even modes mirror modes 7, 9, 11, 13, 15, 17 and 20, which use the reference passed
    // in. With no reference, ref is a default Rect.
    case 8: case 10: case 12: case 14: case 16: case 18: case 21: reference = m_previousSibling; break;
    default: break;
    }
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    const int32_t pw = parent ? parent->GetWidth() : 0;
    const int32_t ph = parent ? parent->GetHeight() : 0;
    const int32_t pvw = parent ? parent->m_visibleScreenRect.Width() : 0;
    const int32_t pvh = parent ? parent->m_visibleScreenRect.Height() : 0;
    const Rect ref = reference ? reference->m_rect : Rect{};
    int32_t left = m_rect.x1;
    int32_t top = m_rect.y1;
    bool moved = true;
    switch (mode) {
    case 1: case 5:
        left = (parent ? parent->GetLeftInset() : 0) + dx;
        top = (parent ? parent->GetTopInset() : 0) + dy;
        break;
    case 2:
        left = pw - w - dx;
        top = (parent ? parent->GetTopInset() : 0) + dy;
        break;
    case 3: left = pw - w - dx; top = dy; break;
    case 4: left = pw - w - dx; top = ph - h - dy; break;
    case 6:
        left = (pvw - w) / 2;
        // When the window is taller than the parent's visible height, it is bottom-aligned instead
        // of centred. For example, pvh 100 and h 140 give top -40.
        top = h > pvh ? pvh - h : (pvh - h) / 2;
        break;
    case 7: case 8: left = ref.x1; top = ref.y2 + dy; break;
    case 9: case 10: left = ref.x2 - w + dx; top = ref.y2 + dy; break;
    case 11: case 12: left = (pvw - w) / 2; top = ref.y2 + dy; break;
    case 13: case 14: left = ref.x2 + dx; top = ref.y1; break;
    // The window is centred vertically on the reference. For example, ref.y1 10, ref height 20 and
    // h 30 give top 5.
    case 15: case 16: left = ref.x2 + dx; top = ref.y1 - (h - ref.Height()) / 2; break;
    case 17: case 18: left = ref.x2 + dx; top = ref.y2 - h; break;
    case 19:
        // The window takes the parent's full height and is placed at x equal to the parent's
        // width, just past its right edge.
        SetSize(w, ph);
        left = pw;
        top = 0;
        break;
    case 20: case 21: left = ref.x1 - w - dx; top = ref.y1; break;
    case 22: {
        CMouseState& mouse = CMouseState::Instance();
        int32_t mx = mouse.GetX();
        int32_t my = mouse.GetY();
        CScreenWindow* screen = CScreenWindow::GetCurrentScreen();
        const int32_t sw = screen ? screen->GetWidth() : pw;
        const int32_t sh = screen ? screen->GetHeight() : ph;
        // The window flips to the left of or above the pointer only when it would overrun the
        // screen and still fits on the other side. For example, screen width 800, mx 750 and w 100
        // give mx 650.
        if (mx + w > sw && mx - w >= 0)
            mx -= w;
        if (my + h > sh && my - h >= 0)
            my -= h;
        const int32_t wantX = mx + dx;
        const int32_t wantY = my + dy;
        left = wantX;
        top = wantY;
        if (left + w > pw)
            left = pw - w;
        if (top + h > ph)
            top = ph - h;
        // The zero clamps run last, so a window wider or taller than its parent ends up at 0.
        if (left < 0)
            left = 0;
        if (top < 0)
            top = 0;
        MoveTo(left, top);
        // Keep the mouse over the same point of the window.
        if (left != wantX || top != wantY)
            mouse.MoveMouseTo(mouse.GetX() + (left - wantX), mouse.GetY() + (top - wantY));
        // The move has already been made above, so the shared MoveTo below is skipped.
        moved = false;
        break;
    }
    case 23: left = dx; top = ph - h - dy; break;
    // An unknown mode moves nothing, but the parent may still grow below.
    default: moved = false; break;
    }
    if (moved)
        MoveTo(left, top);
    if (parent && !(flags & kPlaceNoGrow))
        parent->GrowRectToFit(this, (flags & kPlaceNoGap) ? 0 : kDefaultSpacing);
}

// The parent only ever grows, never shrinks. For example, width 200, child x2 195 and margin 8
// give width 203. Growth then repeats up the tree until a parent's default flags hold
// kPlaceNoGrow.
void CJWindow::GrowRectToFit(CJWindow* child, int32_t spacing)
{
    if (!child)
        return;
    // The default spacing uses m_spacingX for both axes.
    const int32_t margin = spacing == kDefaultSpacing ? m_spacingX : spacing * FontUnit();
    int32_t width = m_rect.Width();
    int32_t height = m_rect.Height();
    bool changed = false;
    if (child->m_rect.x2 + margin > width) {
        width = child->m_rect.x2 + margin;
        changed = true;
    }
    if (child->m_rect.y2 + margin > height) {
        height = child->m_rect.y2 + margin;
        changed = true;
    }
    if (!changed)
        return;
    SetSize(width, height);
    if (m_parent && !(m_parent->m_defaultPlacementFlags & kPlaceNoGrow))
        m_parent->GrowRectToFit(this, kDefaultSpacing);
}

bool CJWindow::IsRectTaken(const Rect& rect, const CJWindow* except) const
{
    // The search is depth-first over all descendants and looks for an exact match of screen rects.
    // The window given as except is skipped together with its whole subtree.
    for (const CJWindow* child = m_firstChild; child; child = child->m_nextSibling) {
        if (child == except)
            continue;
        if (child->HasChildren() && child->IsRectTaken(rect, except))
            return true;
        if (child->m_screenRect == rect)
            return true;
    }
    return false;
}

void CJWindow::LoadPlacement(const char* section, bool loadSize)
{
    const CRefString name(section ? section : m_text.c_str());
    // The section name is kept on the window, replacing any earlier one, together with whether
    // size was loaded.
    delete m_placementSection;
    m_placementSection = new CRefString(name);
    m_saveSize = loadSize ? 1 : 0;
    const char* file = GetConfigIniPath();
    const char* s = name.c_str();
    if (loadSize) {
        // Each stored value falls back to the current one, and a stored size is applied only when
        // both sides are at least 1.
        const int32_t w = GetIniInt(file, s, "Width", m_rect.Width());
        const int32_t h = GetIniInt(file, s, "Height", m_rect.Height());
        if (w >= 1 && h >= 1)
            SetSize(w, h);
    }
    int32_t x = GetIniInt(file, s, "Position X", m_rect.x1);
    int32_t y = GetIniInt(file, s, "Position Y", m_rect.y1);
    const bool shown = GetIniInt(file, s, "Show Window", m_visible) != 0;
    const int32_t transparent = GetIniInt(file, s, "Transparent Window", m_transparent);
    // A stored value can only turn transparency on, never off.
    if (transparent != 0)
        SetTransparent(true);
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    if (m_parent) {
        const Rect& pv = m_parent->m_visibleScreenRect;
        const int32_t psx = m_parent->m_screenRect.x1;
        const int32_t psy = m_parent->m_screenRect.y1;
        // x and y are relative to the parent's screen position and are checked against its visible
        // rect in screen coordinates. For example, pv.x2 500, psx 100, w 80 and stored x 450 give
        // 550, which is past 500, so x becomes 320.
        if (psx + x > pv.x2)
            x = pv.x2 - w - psx;
        if (psy + y > pv.y2)
            y = pv.y2 - h - psy;
        if (x + w + psx < pv.x1)
            x = pv.x1;
        if (y + h + psy < pv.y1)
            y = pv.y1;
    } else {
        CScreenWindow* screen = CScreenWindow::GetCurrentScreen();
        // Top-level windows are pulled back when they lie wholly off the left or top edge, or
        // start past the screen's right or bottom edge.
        if (x + w < 0)
            x = 0;
        if (screen && x > screen->GetWidth() - 1)
            x = screen->GetWidth() - w;
        if (y + h < 0)
            y = 0;
        if (screen && y > screen->GetHeight() - 1)
            y = screen->GetHeight() - h;
    }
    if (x != m_rect.x1 || y != m_rect.y1)
        MoveTo(x, y);
    if (shown != IsVisible())
        Show(shown, true);
    if (m_parent) {
        // Windows that would lie exactly on one another cascade.
        for (int guard = 0; guard < 10000 && m_parent->IsRectTaken(m_screenRect, this); ++guard)
            MoveTo(m_rect.x1 + 10, m_rect.y1 + 10);
    }
}

// The same keys are written that LoadPlacement reads. Width and Height are written only when
// saveSize is set, and the section comes from the argument or the text, not from the stored
// section name.
void CJWindow::SavePlacement(const char* section, bool saveSize)
{
    const CRefString name(section ? section : m_text.c_str());
    const char* file = GetConfigIniPath();
    const char* s = name.c_str();
    if (saveSize) {
        SetIniInt(file, s, "Width", m_rect.Width());
        SetIniInt(file, s, "Height", m_rect.Height());
    }
    SetIniInt(file, s, "Position X", m_rect.x1);
    SetIniInt(file, s, "Position Y", m_rect.y1);
    SetIniInt(file, s, "Show Window", m_visible);
    SetIniInt(file, s, "Transparent Window", m_transparent);
}
