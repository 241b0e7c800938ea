// A vertical or horizontal bar with two arrows, a trough and a thumb, holding a position in a range;
// free, or attached to a window that it scrolls.
#pragma once

#include "storefront/toolkit/window/CJWindow.h"

// Bar thickness: 15 x the process-wide scale (1.0 by default), truncated.
void SetScrollBarScale(float scale);
int32_t GetScrollBarThickness();

class CJScrollBar : public CJWindow {
public:
    // PartAt returns one of these values, and m_pressedPart holds one of them as a plain number,
    // starting at kNone.
    enum Part : uint32_t { kNone = 0, kThumb = 1, kFirstArrow = 2, kSecondArrow = 3, kPageBefore = 4, kPageAfter = 5 };

    // An orientation of 1 makes the bar vertical; IsVertical treats every other value as
    // horizontal.
    CJScrollBar(CJWindow* themeSource, uint32_t orientation);

    void SetRange(float minimum, float maximum);
    void SetPosition(float value, bool quiet);
    void AttachTo(CJWindow* window);
    float GetPosition() const { return m_position; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    float GetArrowStep() const { return m_arrowStep; }
    float GetPageStep() const { return m_pageStep; }
    // Both step setters store the value as given, with no check against the range or sign.
    void SetArrowStep(float step) { m_arrowStep = step; }
    void SetPageStep(float step) { m_pageStep = step; }
    float GetPixelsPerUnit() const { return m_pixelsPerUnit; }
    // Only the exact value 1 counts as vertical; 0 or any other number gives a horizontal bar.
    bool IsVertical() const { return m_orientation == 1; }
    uint32_t GetPressedPart() const { return m_pressedPart; }
    // Stored as 1 or 0 in a byte field.
    void SetAutoHide(bool on) { m_autoHide = on ? 1 : 0; }
    // Both rect getters return references into the bar itself, so they stay valid only while the
    // bar lives.
    const Rect& GetThumbRect() const { return m_thumb; }
    const Rect& GetTroughRect() const { return m_trough; }
    // The part under a point in the bar's own coordinates.
    Part PartAt(int32_t x, int32_t y) const;

    // These drawing and layout hooks are virtual, so a subclass can change the look of one part
    // without rewriting Draw.
    virtual void DrawTrough(CFrameInterface& target, const Rect& rect, int32_t style);
    virtual void DrawFirstArrow(CFrameInterface& target, const Rect& rect, const CRefString& glyph, bool raised);
    virtual void DrawSecondArrow(CFrameInterface& target, const Rect& rect, const CRefString& glyph, bool raised);
    virtual void DrawThumb(CFrameInterface& target, const Rect& rect);
    virtual void LayoutParts();
    virtual void LayoutThumb();

    void Draw(CFrameInterface& target) override;
    bool OnMouseDown(int32_t button, const JPoint& point) override;
    bool OnMouseUp(int32_t button, const JPoint& point) override;
    bool OnMouseMove(const JPoint& point, const JPoint& delta, CSequence*& cursorOut) override;
    bool OnMouseWheel(int32_t delta, const JPoint& point) override;
    void SetRect(const Rect& rect) override;
    void SetSize(int32_t width, int32_t height) override;
    uint32_t GetCursor(const JPoint& localPoint) override;

private:
    void DrawPart(CFrameInterface& target, const Rect& rect, bool alignTexture, const CRefString* glyph,
                  int32_t style);

    Rect m_trough;
    Rect m_firstArrow;
    Rect m_secondArrow;
    Rect m_thumb;
    uint32_t m_orientation;
    // A new bar spans 0 to 1000, sits at 0, and moves by 1 per arrow and 10 per page.
    float m_minimum = 0.0f;
    float m_maximum = 1000.0f;
    float m_position = 0.0f;
    float m_arrowStep = 1.0f;
    float m_pageStep = 10.0f;
    // Starts at 0 and holds that value until something sets it.
    float m_pixelsPerUnit = 0.0f;
    uint32_t m_pressedPart = kNone;
    // Null until AttachTo is given a window.
    CJWindow* m_attached = nullptr;
    uint8_t m_autoHide = 0;
};
