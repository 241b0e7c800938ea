// The form control that downloads one URL into a file of "Update/", shows the transfer's status in
// a static control and runs actions on success, on failure and per percent of progress.
#pragma once

#include "storefront/forms/CFormControl.h"

class CDownloadWorkerWindow;

class CFormWebDownloadURLControl : public CFormControl {
    OM_DECLARE_CLASS(CFormWebDownloadURLControl)
public:
    CFormWebDownloadURLControl() { InitPropertyDefaults(); }
    ~CFormWebDownloadURLControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override {}

    // False without a widget (the control's page is not shown), for a destination outside
    // "Update/", or when the download cannot start.
    bool Start();
    void ShowStatus();

    const CRefString& GetSourceUrl() const { return m_SourceUrl; }
    const CRefString& GetDestinationFilePath() const { return m_DestinationFilePath; }
    CDownloadWorkerWindow* GetWidget() const { return m_Widget; }
    CFormAction* GetSucceededAction() const { return m_SucceededAction; }
    CFormAction* GetFailedAction() const { return m_FailedAction; }
    CFormAction* GetNotStoredAction() const { return m_NotStoredAction; }
    CFormAction* GetTooLargeAction() const { return m_TooLargeAction; }

private:
    CDownloadWorkerWindow* m_Widget = nullptr;
    CRefString m_SourceUrl;
    CRefString m_DestinationFilePath;
    CRefString m_StatusControlName;
    CFormAction* m_SucceededAction = nullptr;
    CFormAction* m_FailedAction = nullptr;
    CFormAction* m_NotStoredAction = nullptr;
    CFormAction* m_TooLargeAction = nullptr;
    CFormAction* m_ProgressTickAction = nullptr;
    // Run instead of a fetch by a build that has no update key (its updates come with the system).
    CFormAction* m_NoUpdateKeyAction = nullptr;
};

// Downloads land in the library's staging folder and nowhere else: the path, with either
// separator, must name a file below "Update/".
bool IsDownloadDestinationAllowed(const char* path);
