// A control that builds all top-level controls of another form (a "GUI Forms" list item) into its
// parent window.
#pragma once

#include "storefront/forms/CFormControl.h"

class CForm;

class CFormEmbeddedForm : public CFormControl {
    OM_DECLARE_CLASS(CFormEmbeddedForm)
public:
    CFormEmbeddedForm() { InitPropertyDefaults(); }
    // The embedded form outlives this control: its widgets are given up while they still exist.
    ~CFormEmbeddedForm() override {
        DestroyWidget();
        DestroyProperties();
    }
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void UpdateWidget() override {}

    CForm* GetEmbeddedForm() const { return m_EmbeddedForm; }

private:
    CRefString m_EmbeddedFormFileName;
    CForm* m_EmbeddedForm = nullptr;
    // Set while this control builds its form, so that a form that embeds itself stops there.
    uint8_t m_Building = 0;
};
