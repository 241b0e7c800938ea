// A label: single-line, multi-line or word-wrapped, sizing itself to its text, with a tooltip that
// also shows its full text when it is cut off.
#pragma once

#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/window/CJWindow.h"

class CStaticTextPainter;

class CJStaticText : public CJWindow {
public:
    CJStaticText(CJWindow* themeSource, const char* text);
    ~CJStaticText() override;

    void SetText(const CRefString& text) override;
    void SetFont(CFont* font) override;
    void Draw(CFrameInterface& target) override;
    bool OnHover(const JPoint& point) override;
    bool IsDefaultButton() override;
    uint32_t GetCursor(const JPoint&) override { return IsEnabledHere() && m_fingerCursor ? 23 : 0; }

    void SetAlignment(uint32_t alignment) { m_alignment = alignment; }
    uint32_t GetAlignment() const { return m_alignment; }
    void SetTooltipText(const CRefString& text) { m_tooltipText = text; }
    void SetTooltipInPlace(bool on) { m_tooltipInPlace = on ? 1 : 0; }
    void SetAutoSize(bool on) { m_autoSize = on ? 1 : 0; }
    void SetWrapWidth(int32_t width) { m_wrapWidth = width; }
    void SetMaximumHeight(int32_t height) { m_maximumHeight = height; }
    void SetFingerCursor(bool on) { m_fingerCursor = on ? 1 : 0; }
    bool IsMultiLine() const { return m_multiLine != 0; }
    // Whether a single unwrapped line is wider than the window.
    bool IsCutOff() const;

private:
    void Relayout();
    TextLayout WrappedLayout() const;

    CRefString m_tooltipText;
    uint32_t m_tooltipDrawn = 1;
    uint32_t m_tooltipInPlace = 0;
    uint8_t m_multiLine = 0;
    uint8_t m_autoSize = 1;
    int32_t m_wrapWidth = -1;
    int32_t m_maximumHeight = -1;
    uint32_t m_alignment = 0;
    TextLayout m_layout;
    CStaticTextPainter* m_painter = nullptr;
    uint8_t m_fingerCursor = 0;
    uint8_t m_askingDefault = 0;
};

// A value between a minimum and a maximum, with an optional formatted caption.
class CJProgressBar : public CJWindow {
public:
    CJProgressBar(CJWindow* themeSource, float maximum);

    virtual void SetValue(float value);
    void SetRange(float minimum, float maximum);
    int32_t GetValueInt() const;
    float GetValue() const { return m_value; }
    float GetFraction() const { return m_fraction; }
    void SetCaptionTemplate(const CRefString& caption) { m_caption = caption; }
    void SetTextInt(int32_t n) override { SetValue(static_cast<float>(n)); }
    void Draw(CFrameInterface& target) override;

private:
    CRefString m_caption;
    float m_value = 0.0f;
    float m_fraction = 0.0f;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
};
