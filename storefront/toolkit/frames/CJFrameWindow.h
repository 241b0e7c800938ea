// A titled frame drawn by the theme: movable, optionally resizable, with optional close and
// transparency buttons.
#pragma once

#include "storefront/toolkit/window/CJWindow.h"

class CWindowPainter;

class CJFrameWindow : public CJWindow {
public:
    CJFrameWindow(CJWindow* themeSource, const char* name);
    ~CJFrameWindow() override;

    void Draw(CFrameInterface& target) override;
    bool OnMouseDown(int32_t button, const JPoint& point) override;
    bool OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo) override;
    bool OnMouseUp(int32_t button, const JPoint& point) override;
    bool OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut) override;
    void OnChildNotify(CJWindow* child, int32_t code) override;
    void SetRect(const Rect& rect) override;
    uint32_t GetCursor(const JPoint& localPoint) override;
    bool OnHover(const JPoint& point) override;
    bool Cut(bool perform) override;
    bool Copy(bool perform) override;
    bool Paste(bool perform) override;
    bool Delete(bool perform) override;
    bool IsActive() const override { return m_focus != 0; }
    int32_t GetTopInset() const override;
    void RemoveChild(CJWindow* child) override;

    virtual void DrawFrame(CFrameInterface& target);
    virtual CFont* GetTitleFont();

    // The optional children the frame works with; their creator adds them as children.
    void SetCloseButton(CJWindow* button) { m_closeButton = button; }
    void SetSizeGrip(CJWindow* grip) { m_sizeGrip = grip; }
    void SetTransparencyButton(CJWindow* button) { m_transparencyButton = button; }
    CJWindow* GetCloseButton() const { return m_closeButton; }
    CJWindow* GetSizeGrip() const { return m_sizeGrip; }
    void SetMovable(bool on) { m_movable = on ? 1 : 0; }
    void SetFrameFirst(bool on) { m_frameFirst = on ? 1 : 0; }
    void SetMinimumSize(int32_t w, int32_t h)
    {
        m_minimumWidth = w;
        m_minimumHeight = h;
    }
    // The edges of the border under a point in the frame's coordinates: 1 left, 2 top, 4 right, 8 bottom.
    uint32_t BorderAt(int32_t x, int32_t y) const;
    uint32_t GetDraggedEdges() const { return m_draggedEdges; }

private:
    void ResizeBy(const JPoint& delta);

    CJWindow* m_closeButton = nullptr;
    CJWindow* m_sizeGrip = nullptr;
    CJWindow* m_transparencyButton = nullptr;
    uint8_t m_movable = 1;
    int32_t m_minimumWidth = 10;
    int32_t m_minimumHeight = 10;
    CWindowPainter* m_painter = nullptr;
    uint8_t m_frameFirst = 1;
    // Held for the grip: the edges being dragged.
    uint32_t m_draggedEdges = 0;
};

// A frame window with keyboard navigation and default and cancel buttons, which can stand in for
// another window and give it back when it closes.
class CJDialogWindow : public CJFrameWindow {
public:
    CJDialogWindow(CJWindow* themeSource, const char* name);
    ~CJDialogWindow() override;

    void SetReplacedWindow(CJWindow* window);
    CJWindow* GetReplacedWindow() const { return m_replaced; }
    void SetDefaultButton(CJWindow* button) { m_defaultButton = button; }
    void SetCancelButton(CJWindow* button) { m_cancelButton = button; }
    void Discard() override;
    bool OnKeyDown(uint32_t key) override;
    bool KeepsDialogKeys() const override { return true; }
    void RemoveChild(CJWindow* child) override;

private:
    CJWindow* m_replaced = nullptr;
    CJWindow* m_defaultButton = nullptr;
    CJWindow* m_cancelButton = nullptr;
    Rect m_replacedRect;
};

// A dialog that shows one frame.
class CJPictureWindow : public CJDialogWindow {
public:
    CJPictureWindow(CJWindow* themeSource, CFrameInterface* frame, int32_t x, int32_t y);

    void SetPicture(CFrameInterface* frame, int32_t x, int32_t y);
    void Draw(CFrameInterface& target) override;
    // The theme's border only: the picture stands where the window's background would be.
    void DrawFrame(CFrameInterface& target) override;
    bool OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut) override
    {
        return CJWindow::OnMouseDrag(point, delta, buttons, cursorOut);
    }

private:
    CFrameInterface* m_frame = nullptr;
    int32_t m_x = 0;
    int32_t m_y = 0;
};
