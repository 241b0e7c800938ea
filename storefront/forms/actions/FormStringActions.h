// Actions that gather what the user entered into the form window's form string, as free text or as
// web-form fields; and the record of the form value of one choice.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

class CFormSelectionString : public CObject {
    OM_DECLARE_CLASS(CFormSelectionString)
public:
    CFormSelectionString() { InitPropertyDefaults(); }
    ~CFormSelectionString() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    const CRefString& GetSelectionString() const { return m_SelectionString; }

private:
    CRefString m_SelectionString;
};

class CFormActionClearFormString : public CFormAction {
    OM_FORM_ACTION(CFormActionClearFormString)
};

class CFormActionAppendFormString : public CFormAction {
    OM_FORM_ACTION(CFormActionAppendFormString)

private:
    CRefString m_String;
};

class CFormActionAppendFormStringFromEditControl : public CFormAction {
    OM_FORM_ACTION(CFormActionAppendFormStringFromEditControl)

private:
    CRefString m_ControlName;
};

class CFormActionAppendFormStringFromEditControlAsWebForm : public CFormAction {
    OM_FORM_ACTION(CFormActionAppendFormStringFromEditControlAsWebForm)

private:
    CRefString m_FieldName;
    CRefString m_ControlName;
};

class CFormActionAppendFormStringFromChoiceBoxControlAsWebForm : public CFormAction {
    OM_FORM_ACTION(CFormActionAppendFormStringFromChoiceBoxControlAsWebForm)

private:
    CRefString m_FieldName;
    CRefString m_ControlName;
    CFormSelectionString* m_SelectionStrings = nullptr;
    uint32_t m_SelectionCount = 0;
    uint32_t m_SelectionCapacity = 0;
};

class CFormActionAppendFormStringFromCheckBoxControlAsWebForm : public CFormAction {
    OM_FORM_ACTION(CFormActionAppendFormStringFromCheckBoxControlAsWebForm)

private:
    CRefString m_FieldName;
    CRefString m_ControlName;
    CRefString m_CheckedString;
    CRefString m_UnCheckedString;
};

class CFormActionAppendFormStringNameValuePairAsWebForm : public CFormAction {
    OM_FORM_ACTION(CFormActionAppendFormStringNameValuePairAsWebForm)

private:
    CRefString m_FieldName;
    CRefString m_FieldValue;
};

// Appends "name=value" to a web-form string, after "&" when the string is not empty. Name and value
// are form-urlencoded, so a '&' or '=' inside them cannot start another field.
void AppendFormField(CRefString& formString, const CRefString& name, const CRefString& value);
