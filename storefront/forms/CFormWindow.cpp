// The form window: construction, substitution, form loading, keys and the deferred freeing of
// replaced forms. Page switching is in CFormWindowPages.cpp.
#include "storefront/forms/CFormWindow.h"

#include "storefront/forms/CForm.h"
#include "storefront/forms/FormLookup.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormPictureControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/core/files/CFileBuf.h"

namespace {
CFormWindow* g_FormWindow = nullptr;

constexpr uint32_t kEscapeKey = 27;

// Full arrays grow to the larger of count + 1 and capacity x 1.2.
void Grow(std::vector<CRefString>& array) {
    if (array.size() < array.capacity()) return;
    const size_t wanted = array.capacity() * 12 / 10;
    array.reserve(wanted > array.size() + 1 ? wanted : array.size() + 1);
}
}  // namespace

CFormWindow* GetFormWindow() { return g_FormWindow; }

CFormWindow::CFormWindow(CJWindow* themeSource, int32_t width, int32_t height, float scale)
    : CJDialogWindow(themeSource, ""), m_Scale(scale) {
    g_FormWindow = this;
    SetHeight(height);
    SetWidth(width);
    SetDefaultPlacementFlags(GetDefaultPlacementFlags() | kPlaceNoGrow | kPlaceNoGap);
    SetOutlined(false);
}

CFormWindow::~CFormWindow() {
    // The forms go first, while the widgets that their controls close still exist.
    delete m_Form;
    m_Form = nullptr;
    for (CForm* form : m_RetiredForms) delete form;
    m_RetiredForms.clear();
    // The registration must not outlive the window: an action run later would reach freed memory.
    if (g_FormWindow == this) g_FormWindow = nullptr;
}

void CFormWindow::Draw(CFrameInterface& target) { CJWindow::Draw(target); }

void CFormWindow::OnChildNotify(CJWindow* child, int32_t code) { CJWindow::OnChildNotify(child, code); }

bool CFormWindow::OnKeyDown(uint32_t key) {
    if (key != kEscapeKey) return CJWindow::OnKeyDown(key);
    if (m_CurrentPage) CFormAction::ExecuteIfSet(m_CurrentPage->GetEscapeKeyAction());
    return true;
}

void CFormWindow::Update(float elapsed) {
    // Freed before the base update, which ends by deleting this window when a close was asked for
    // during the tick; the deferred closes of their widgets happened in the ticks before.
    for (CForm* form : m_RetiredForms) delete form;
    m_RetiredForms.clear();
    CJWindow::Update(elapsed);
}

void CFormWindow::AddSubstitution(const CRefString& token, const CRefString& value) {
    Grow(m_SubstitutionNames);
    Grow(m_SubstitutionValues);
    m_SubstitutionNames.push_back(token);
    m_SubstitutionValues.push_back(value);
}

void CFormWindow::ApplySubstitutions(CRefString& text) const {
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < m_SubstitutionNames.size(); ++i)
            text.ReplaceAll(m_SubstitutionNames[i], m_SubstitutionValues[i]);
}

void CFormWindow::ApplySubstitutionsToForm() {
    if (!m_Form) return;
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t c = 0; c < m_Form->GetControlCount(); ++c)
            if (CFormControl* control = m_Form->GetControl(c))
                for (size_t i = 0; i < m_SubstitutionNames.size(); ++i)
                    control->ApplySubstitution(m_SubstitutionNames[i], m_SubstitutionValues[i]);
}

CForm* CFormWindow::PrepareForm(const CRefString& formName, bool& fileFailed) {
    fileFailed = false;
    const CRefString path = FormFilePath(formName);
    if (CFileBuf::Exists(path.c_str(), kFileVerbatim)) {
        CForm* form = ReadFormFile(path.c_str());
        fileFailed = form == nullptr;
        return form;
    }
    // Substitution rewrites the controls, so each load works on its own copy of the list form: a
    // second load then shows the values of its own time.
    return TakeListFormCopy(FindListForm(formName));
}

void CFormWindow::InstallForm(CForm* form, const CRefString& pageName) {
    // The old form may be running the action that asked for this load: it is freed only at the
    // next update, after that action has returned.
    if (m_Form) m_RetiredForms.push_back(m_Form);
    m_Form = form;
    ApplySubstitutionsToForm();
    m_CurrentPage = nullptr;
    m_PreviousPage = nullptr;
    m_ModalPage = nullptr;
    SwitchToPage(pageName);
}

bool CFormWindow::LoadForm(const CRefString& formName, const CRefString& pageName) {
    bool fileFailed = false;
    CForm* form = PrepareForm(formName, fileFailed);
    if (!form) return false;
    InstallForm(form, pageName);
    return true;
}

bool CFormWindow::LoadFormClosingPages(const CRefString& formName, const CRefString& pageName) {
    bool fileFailed = false;
    CForm* form = PrepareForm(formName, fileFailed);
    if (!form) return false;
    ClosePages();
    InstallForm(form, pageName);
    return true;
}

CFormControl* CFormWindow::FindControl(const CRefString& name) const {
    return m_Form ? m_Form->FindControl(name) : nullptr;
}

void CFormWindow::SetControlText(const CRefString& name, const CRefString& text) {
    if (auto* control = FindControlAs<CFormStaticControl>(name)) control->SetText(text);
}

void CFormWindow::SetControlImage(const CRefString& name, const CRefString& imageName) {
    if (auto* control = FindControlAs<CFormPictureControl>(name)) control->SetImage(imageName);
}
