// The theme of a window: sets up new windows, hands out a texture and makes the painters that
// draw push buttons, static texts and framed windows.
#pragma once

#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CFont;
class CFrameInterface;
class CJButton;
class CJFrameWindow;
class CJStaticText;
class CJWindow;
class CMessage;
class CSkinTheme;

// Painters belong to the window that asked for them and hold that window and their theme.
class CSkinPainter {
public:
    explicit CSkinPainter(CJWindow* window) : m_window(window) {}
    virtual ~CSkinPainter() = default;
    CSkinPainter(const CSkinPainter&) = delete;
    CSkinPainter& operator=(const CSkinPainter&) = delete;
    virtual bool OnMessage(const CMessage&) { return false; }

protected:
    CJWindow* m_window;
};

class CButtonPainter : public CSkinPainter {
public:
    using CSkinPainter::CSkinPainter;
    virtual void Paint(CFrameInterface& target) = 0;
    virtual void SizeToText() = 0;
};

class CStaticTextPainter : public CSkinPainter {
public:
    using CSkinPainter::CSkinPainter;
};

class CWindowPainter : public CSkinPainter {
public:
    using CSkinPainter::CSkinPainter;
    virtual void Paint(CFrameInterface& target) = 0;
    virtual CFont* GetTitleFont();
};

class CSkinTheme : public CObject {
    OM_DECLARE_CLASS(CSkinTheme)
public:
    CSkinTheme() { InitPropertyDefaults(); }
    ~CSkinTheme() override { DestroyProperties(); }

    virtual void SetupWindow(CJWindow* window, CJWindow* themeSource) = 0;
    virtual CFrameInterface* GetTextureFor(CJWindow*) { return nullptr; }
    virtual CButtonPainter* CreateButtonPainter(CJButton* button) = 0;
    virtual CStaticTextPainter* CreateStaticTextPainter(CJStaticText* text) = 0;
    virtual CWindowPainter* CreateWindowPainter(CJFrameWindow* window) = 0;
};
