// The single-line text field: caret, selection, clipboard commands, insert and overwrite typing,
// and input filters that refuse a key with an error sound.
#pragma once

#include "storefront/toolkit/window/CJWindow.h"

class CJEditBox : public CJWindow {
public:
    CJEditBox(CJWindow* themeSource, const char* text);

    // Mode 0 moves caret and anchor (extends while Shift is down), 1 collapses, 2 extends.
    void SetCaret(uint32_t index, int32_t mode);
    virtual bool IsValueAcceptable(const CRefString& text);

    void SetText(const CRefString& text) override;
    void SetFocus(bool on) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut) override;
    bool Cut(bool perform) override;
    bool Copy(bool perform) override;
    bool Paste(bool perform) override;
    bool Delete(bool perform) override;
    uint32_t GetCursor(const JPoint&) override { return IsEnabledHere() ? 1 : 0; }
    void Draw(CFrameInterface& target) override;

    void SetEditable(bool on) { m_editable = on ? 1 : 0; }
    void SetNumbersOnly(bool on) { m_numbersOnly = on ? 1 : 0; }
    void SetRefusedCharacters(const CRefString& characters) { m_refused = characters; }
    void SetMaximumLength(uint32_t length) { m_maximumLength = length; }
    void SetRange(float minimum, float maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void SetUpperCase(bool on) { m_upperCase = on ? 1 : 0; }
    void SetClipboardAllowed(bool on) { m_clipboardAllowed = on ? 1 : 0; }
    void SetBevelStyle(uint32_t style) { m_bevelStyle = style; }
    uint32_t GetCaret() const { return m_caret; }
    uint32_t GetAnchor() const { return m_anchor; }
    int32_t GetScroll() const { return m_scroll; }
    bool HasSelection() const { return m_anchor != m_selectionEnd; }
    // The character index under a box-relative x.
    uint32_t IndexAt(int32_t x) const;
    // Keeps the caret inside the inner width.
    void AdjustScroll();

    static bool IsInsertMode();
    static void SetInsertMode(bool on);

private:
    void ChangeCheck(const CRefString& former);
    void RemoveSelection();
    void Refuse();

    uint32_t m_caret = 0;
    uint32_t m_anchor = 0;
    uint32_t m_selectionEnd = 0;
    int32_t m_scroll = 0;
    uint32_t m_numbersOnly = 0;
    CRefString m_refused;
    uint32_t m_maximumLength = 0;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
    uint8_t m_upperCase = 0;
    uint8_t m_clipboardAllowed = 1;
    uint8_t m_editable = 1;
    uint32_t m_bevelStyle = 0;
};
