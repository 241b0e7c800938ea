// The dialog window: keys for focus, default and cancel, and the window it stands in for.
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"
#include "storefront/toolkit/input/KeyStateTable.h"

CJDialogWindow::CJDialogWindow(CJWindow* themeSource, const char* name) : CJFrameWindow(themeSource, name)
{
    SetMovable(false);
}

CJDialogWindow::~CJDialogWindow()
{
    CJWindow* window = m_replaced;
    m_replaced = nullptr;
    if (!window)
        return;
    if (CJWindow* parent = GetParent()) {
        parent->AddChildInFront(window, 0, nullptr, kDefaultSpacing, kDefaultSpacing, 0);
        window->SetRect(m_replacedRect);
        window->Show(true, false);
    } else {
        delete window;
    }
}

void CJDialogWindow::SetReplacedWindow(CJWindow* window)
{
    if (m_replaced && m_replaced != window)
        delete m_replaced;
    m_replaced = window;
    if (!window)
        return;
    m_replacedRect = window->GetRect();
    window->Show(false, false);
    // The dialog owns the window while it stands in for it; in the tree as well it would be
    // deleted twice, or linked twice when it comes back.
    if (CJWindow* parent = window->GetParent())
        parent->RemoveChild(window);
}

void CJDialogWindow::Discard()
{
    if (!m_replaced)
        return;
    CJWindow* window = m_replaced;
    m_replaced = nullptr;
    window->Discard();
    delete window;
}

void CJDialogWindow::RemoveChild(CJWindow* child)
{
    if (child == m_defaultButton)
        m_defaultButton = nullptr;
    if (child == m_cancelButton)
        m_cancelButton = nullptr;
    CJFrameWindow::RemoveChild(child);
}

bool CJDialogWindow::OnKeyDown(uint32_t key)
{
    if (CJFrameWindow::OnKeyDown(key))
        return true;
    switch (key) {
    case kKeyUp:
    case kKeyLeft: return FocusPrevious();
    case kKeyDown:
    case kKeyRight: return FocusNext();
    case kKeyEnter:
        if (m_firstChild && m_firstChild->Activate())
            return true;
        return m_defaultButton && m_defaultButton->Activate();
    case 250: return m_defaultButton && m_defaultButton->Activate();
    case kKeyEscape: return m_cancelButton && m_cancelButton->Activate();
    default: return false;
    }
}

CJPictureWindow::CJPictureWindow(CJWindow* themeSource, CFrameInterface* frame, int32_t x, int32_t y)
    : CJDialogWindow(themeSource, "CJPictureWindow"), m_frame(frame), m_x(x), m_y(y)
{
    if (frame)
        SetSize(static_cast<int32_t>(frame->GetWidth()), static_cast<int32_t>(frame->GetHeight()));
    SetSpacing(2);
}

void CJPictureWindow::SetPicture(CFrameInterface* frame, int32_t x, int32_t y)
{
    m_frame = frame;
    m_x = x;
    m_y = y;
}

void CJPictureWindow::Draw(CFrameInterface& target)
{
    if (m_frame)
        target.DrawFrame(m_frame, m_x, m_y, FindBlitType("Normal"));
    CJDialogWindow::Draw(target);
}

void CJPictureWindow::DrawFrame(CFrameInterface& target)
{
    if (!m_frame) {
        CJDialogWindow::DrawFrame(target);
        return;
    }
    // The painter fills a window that is not transparent with its texture or background colour,
    // which would hide the picture drawn just before; so it paints as over a transparent window,
    // leaving only the border and bevel over the picture. Only this window's own flag is lent, and
    // only for the painter's call: the children and the transparency toggle keep their state.
    const uint8_t transparent = m_transparent;
    m_transparent = 1;
    CJDialogWindow::DrawFrame(target);
    m_transparent = transparent;
}
