// Actions that check what the user entered: an edit text against lengths and character sets, and a
// choice box against its no-selection entry. A failure runs its configured action and answers false.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

class CFormActionValidateFormEditControlGeneral : public CFormAction {
    OM_FORM_ACTION(CFormActionValidateFormEditControlGeneral)

private:
    // Puts the character into the first "%c" of the named static control's text.
    static void Warn(const CRefString& controlName, char16_t character);

    CRefString m_EditControlName;
    CRefString m_LegalCharacters;
    CRefString m_RequiredCharacters;
    int32_t m_MinimumLength = 0;
    int32_t m_MaximumLength = 9999;
    CRefString m_IllegalWarningControlName;
    CRefString m_MissingWarningControlName;
    CFormAction* m_EmptyAction = nullptr;
    CFormAction* m_TooShortAction = nullptr;
    CFormAction* m_TooLongAction = nullptr;
    CFormAction* m_IllegalCharacterAction = nullptr;
    CFormAction* m_MissingCharacterAction = nullptr;
};

class CFormActionValidateFormChoiceBoxControlGeneral : public CFormAction {
    OM_FORM_ACTION(CFormActionValidateFormChoiceBoxControlGeneral)

private:
    CRefString m_ChoiceBoxControlName;
    CFormAction* m_NoSelectionAction = nullptr;
};
