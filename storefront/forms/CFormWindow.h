// The toolkit window that shows forms: the current form, its pages (ordinary, previous and modal),
// the substitution table of "<%Name%>" tokens, the form string, and the Escape key.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/text/CRefString.h"
#include "storefront/forms/CFormControl.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

class CForm;
class CFormFrameControl;
class CFormSession;

class CFormWindow : public CJDialogWindow {
public:
    CFormWindow(CJWindow* themeSource, int32_t width, int32_t height, float scale);
    ~CFormWindow() override;

    void Draw(CFrameInterface& target) override;
    bool OnKeyDown(uint32_t key) override;
    void OnChildNotify(CJWindow* child, int32_t code) override;
    // Forms replaced while one of their actions ran are freed here at the next tick, once the
    // deferred closes of their widgets have happened.
    void Update(float elapsed) override;

    void AddSubstitution(const CRefString& token, const CRefString& value);
    // Two passes over the table, so a value that holds a token of the table is resolved once more.
    void ApplySubstitutions(CRefString& text) const;
    void ApplySubstitutionsToForm();

    // Shows the named page of the named form; false only for a stand-alone form file that is no
    // form or does not read, or when there is no form of that name at all. The window and its pages
    // are then unchanged.
    bool LoadForm(const CRefString& formName, const CRefString& pageName);
    // As LoadForm, but closes the shown pages (running their exit actions) once the new form has
    // been found and before it is shown; a failed load leaves the pages shown.
    bool LoadFormClosingPages(const CRefString& formName, const CRefString& pageName);
    void SwitchToPage(const CRefString& pageName);
    void BackToPreviousPage();
    void ClosePages();
    void ShowPage(CFormControl* page);
    void HidePage(CFormControl* page);

    CFormControl* FindControl(const CRefString& name) const;
    // The named control when it is of class T (or derived from it), else null.
    template <class T>
    T* FindControlAs(const CRefString& name) const {
        CFormControl* control = FindControl(name);
        return control && control->IsKindOf(T::GetStaticClassInfo()) ? static_cast<T*>(control) : nullptr;
    }
    void SetControlText(const CRefString& name, const CRefString& text);
    void SetControlImage(const CRefString& name, const CRefString& imageName);

    CRefString& FormString() { return m_FormString; }
    const CRefString& GetFormString() const { return m_FormString; }
    CForm* GetForm() const { return m_Form; }
    CFormFrameControl* GetCurrentPage() const { return m_CurrentPage; }
    CFormFrameControl* GetPreviousPage() const { return m_PreviousPage; }
    CFormFrameControl* GetModalPage() const { return m_ModalPage; }
    float GetScale() const { return m_Scale; }
    uint32_t GetSubstitutionCount() const { return static_cast<uint32_t>(m_SubstitutionNames.size()); }
    void SetSession(CFormSession* session) { m_Session = session; }
    CFormSession* GetSession() const { return m_Session; }

protected:
    // LoadForm's two halves, for a window that shows its form over several steps.
    // The form to show for a name (a new object the window will own); null when there is none.
    // fileFailed tells that a stand-alone file was present but did not read as a form.
    CForm* PrepareForm(const CRefString& formName, bool& fileFailed);
    void InstallForm(CForm* form, const CRefString& pageName);

private:
    void RunExitAndHide(CFormFrameControl* page);
    CFormFrameControl* FindPage(const CRefString& name) const;

    CRefString m_FormString;
    std::vector<CRefString> m_SubstitutionNames;
    std::vector<CRefString> m_SubstitutionValues;
    float m_Scale;
    CForm* m_Form = nullptr;
    CFormFrameControl* m_CurrentPage = nullptr;
    CFormFrameControl* m_PreviousPage = nullptr;
    CFormFrameControl* m_ModalPage = nullptr;
    std::vector<CForm*> m_RetiredForms;
    CFormSession* m_Session = nullptr;
};

// The form window constructed last, or null before any (and after it was destroyed).
CFormWindow* GetFormWindow();

// The named control of class T in the current form window; null without a window, for an empty
// name, a name no control has, or a control of another class.
template <class T>
T* FindFormControl(const CRefString& name) {
    CFormWindow* window = GetFormWindow();
    return window && name.HasText() ? window->FindControlAs<T>(name) : nullptr;
}
