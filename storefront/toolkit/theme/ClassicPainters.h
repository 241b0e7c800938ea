// The classic theme's painters: texture, thin bevels and the label.
#pragma once

#include "storefront/toolkit/theme/CSkinTheme.h"

class CJWindowClassicTheme;

// Paints a push button with its window texture, images, label and a bevel or hover image, and
// sizes it to its text.
class CClassicButtonPainter : public CButtonPainter {
public:
    CClassicButtonPainter(CJButton* button, CJWindowClassicTheme* theme);
    void Paint(CFrameInterface& target) override;
    void SizeToText() override;

private:
    CJButton* m_button;
    CJWindowClassicTheme* m_theme;
};

// Keeps the theme pointer but adds no drawing of its own.
class CClassicStaticTextPainter : public CStaticTextPainter {
public:
    CClassicStaticTextPainter(CJStaticText* text, CJWindowClassicTheme* theme);

private:
    CJWindowClassicTheme* m_theme;
};

// Paints a framed window with texture, bevel, a focus-dependent title band and separator lines.
class CClassicWindowPainter : public CWindowPainter {
public:
    CClassicWindowPainter(CJFrameWindow* window, CJWindowClassicTheme* theme);
    void Paint(CFrameInterface& target) override;

private:
    CJFrameWindow* m_frame;
    CJWindowClassicTheme* m_theme;
};
