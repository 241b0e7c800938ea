// A one-row field with a drop button that opens a pop-up list on the screen to pick an item from;
// the choice box is the same, opened also by a click on the field.
#pragma once

#include "storefront/toolkit/controls/CJListBox.h"

class CJButton;
class CJComboBox;

// The pop-up list of a combo box: modal, placed on the screen window under or above its field.
class CJDropDownList : public CJListBox {
public:
    CJDropDownList(CJComboBox* combo, CItemTreeSource* source, CJListFilter* filter, uint32_t sortMode);
    ~CJDropDownList() override;

    void MarkClosing() { m_closing = 1; }
    bool IsClosing() const { return m_closing != 0; }
    void Detach() { m_combo = nullptr; }

    void Draw(CFrameInterface& target) override;
    bool OnMouseDown(int32_t button, const JPoint& point) override;
    bool OnMouseUp(int32_t button, const JPoint& point) override;
    bool OnKeyDown(uint32_t key) override;
    void SetFocus(bool on) override;
    void NotifyParent(int32_t code) override;
    void Expand(int32_t row) override;

private:
    void CloseAndReport(bool keep, bool report);

    uint8_t m_closing = 0;
    CJComboBox* m_combo;
};

class CJComboBox : public CJWindow {
public:
    CJComboBox(CJWindow* themeSource, int32_t widthArgument);
    ~CJComboBox() override;

    virtual ItemHandle GetCurrentItem() const;
    virtual void GetCurrentText(CRefString& out) const;
    virtual CJButton* CreateDropButton(CJWindow* themeSource);

    void SetItems(CNamedList* list, CJListFilter* filter);
    void SetItemSource(CItemTreeSource* source, CJListFilter* filter);
    void SetSelection(ItemHandle item, bool silent = false);
    void SetPartFlag(uint32_t sortMode);
    void SetPartStyles(uint32_t fieldStyle, uint32_t listStyle);
    void SetOpenOnClick(bool on);
    void SetNotifyOnEnter(bool on) { m_notifyOnEnter = on ? 1 : 0; }
    void Open();
    void Close(bool keep);
    bool IsOpen() const { return m_list != nullptr; }
    CJDropDownList* GetList() const { return m_list; }
    CJListBox* GetField() const { return m_field; }
    CJButton* GetDropButton() const { return m_button; }
    uint32_t GetListStyle() const { return m_listStyle; }
    // Called by the list while it goes away.
    void ListGone(CJDropDownList* list);

    bool OnMouseDown(int32_t button, const JPoint& point) override;
    bool OnMouseUp(int32_t button, const JPoint& point) override;
    bool OnKeyDown(uint32_t key) override;
    void OnChildNotify(CJWindow* child, int32_t code) override;
    void ActivateChild(CJWindow* child) override;
    void SetText(const CRefString& text) override;
    const char* GetText() const override;
    void SetRect(const Rect& rect) override;

private:
    CJListBox* m_field = nullptr;
    CJDropDownList* m_list = nullptr;
    CJButton* m_button = nullptr;
    int32_t m_widthPixels = 0;
    uint32_t m_fieldStyle = 0;
    uint32_t m_listStyle = 1;
    ItemHandle m_savedItem = -1;
    uint8_t m_openOnClick = 0;
    uint8_t m_notifyOnEnter = 0;
};

class CJChoiceBox : public CJComboBox {
public:
    CJChoiceBox(CJWindow* themeSource, int32_t widthArgument);
};
