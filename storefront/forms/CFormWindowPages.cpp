// The form window's pages: switching, going back, closing, and building and destroying a page's
// widgets.
#include <chrono>

#include "platform/process/TraceMarks.h"
#include "storefront/forms/CForm.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/CFormFrameControl.h"

namespace {

// A part of a page change, its length in microseconds, for the timing marks.
struct PageSwitchMark {
    const char* what;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~PageSwitchMark() {
        platform::traceMark(what, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                                std::chrono::steady_clock::now() - start)
                                                                .count()));
    }
};

}  // namespace

void CFormWindow::ShowPage(CFormControl* page) {
    const PageSwitchMark mark{"page-show"};
    const int32_t index = m_Form ? m_Form->IndexOf(page) : -1;
    if (index >= 0) m_Form->CreateControl(static_cast<uint32_t>(index), this, this, m_Scale);
}

void CFormWindow::HidePage(CFormControl* page) {
    const int32_t index = m_Form ? m_Form->IndexOf(page) : -1;
    if (index >= 0) m_Form->DestroyControl(static_cast<uint32_t>(index));
}

void CFormWindow::RunExitAndHide(CFormFrameControl* page) {
    CFormAction::ExecuteIfSet(page->GetExitAction());
    HidePage(page);
}

// Only frame controls are pages: a name that first matches a control of another class, or none,
// gives the form's first top-level control when that is a frame control.
CFormFrameControl* CFormWindow::FindPage(const CRefString& name) const {
    if (!m_Form || !m_Form->GetControlCount()) return nullptr;
    CFormControl* found = m_Form->FindControl(name);
    if (!found || !found->IsKindOf(CFormFrameControl::GetStaticClassInfo())) found = m_Form->GetControl(0);
    return found && found->IsKindOf(CFormFrameControl::GetStaticClassInfo()) ? static_cast<CFormFrameControl*>(found)
                                                                             : nullptr;
}


void CFormWindow::SwitchToPage(const CRefString& pageName) {
    CFormFrameControl* page = FindPage(pageName);
    if (!page) return;
    const PageSwitchMark mark{"page-switch"};
    if (page->IsModalWindow()) {
        if (m_ModalPage) RunExitAndHide(m_ModalPage);
        m_ModalPage = page;
        ShowPage(page);
        // The page's frame window, just added at the back, comes to the front.
        if (CJWindow* newest = GetLastChild(); newest && newest == page->GetWidget()) {
            RemoveChild(newest);
            AddChildInFront(newest, 0, nullptr, kDefaultSpacing, kDefaultSpacing, 0);
        }
    } else {
        if (CFormFrameControl* modal = m_ModalPage) {
            m_ModalPage = nullptr;
            RunExitAndHide(modal);
        }
        if (page != m_CurrentPage) {
            if (CFormFrameControl* old = m_CurrentPage) {
                RunExitAndHide(old);
                m_PreviousPage = old;
            }
            m_CurrentPage = page;
            ShowPage(page);
        }
    }
    const PageSwitchMark enter{"page-enter"};
    CFormAction::ExecuteIfSet(page->GetEnterAction());
}

void CFormWindow::BackToPreviousPage() {
    if (m_ModalPage) {
        if (m_CurrentPage) {
            SwitchToPage(m_CurrentPage->GetControlName());
            return;
        }
        // No ordinary page to return to: the modal page closes.
        CFormFrameControl* modal = m_ModalPage;
        m_ModalPage = nullptr;
        RunExitAndHide(modal);
        return;
    }
    if (m_PreviousPage) SwitchToPage(m_PreviousPage->GetControlName());
}

void CFormWindow::ClosePages() {
    if (CFormFrameControl* modal = m_ModalPage) {
        m_ModalPage = nullptr;
        RunExitAndHide(modal);
    }
    if (CFormFrameControl* current = m_CurrentPage) {
        m_CurrentPage = nullptr;
        RunExitAndHide(current);
    }
    m_PreviousPage = nullptr;
}
