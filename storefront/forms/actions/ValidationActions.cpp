// Validation of edit texts and choice selections; the first failing check decides.
#include "storefront/forms/actions/ValidationActions.h"

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/forms/controls/CFormChoiceBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"

// Shorthand for the edit validator's field offsets, used only by its Declare.
#define OM_V(member) OM_FIELD_OFFSET(CFormActionValidateFormEditControlGeneral, member)

// The defaults given here (lengths 0 and 9999) match the member initialisers; the five failure
// actions are owned pointers typed as CFormAction.
void CFormActionValidateFormEditControlGeneral::Declare(CClassInfo* info) {
    CClassInfo* action = CFormAction::GetStaticClassInfo();
    AddString(info, "Name Of Form Edit Control", OM_V(m_EditControlName));
    AddString(info, "Legal Characters", OM_V(m_LegalCharacters));
    SetLastHelpText(info, "If not empty, only these character are allowed in the edit field.");
    AddString(info, "Required Characters", OM_V(m_RequiredCharacters));
    SetLastHelpText(info, "Legal values must contain at least one of each of these characters");
    AddPlainInt(info, "Minimum Length", OM_V(m_MinimumLength), 0);
    AddPlainInt(info, "Maximum Length", OM_V(m_MaximumLength), 9999);
    AddString(info, "Name Of Illegal Character Warning String Control", OM_V(m_IllegalWarningControlName));
    AddString(info, "Name Of Missing Character Warning String Control", OM_V(m_MissingWarningControlName));
    AddOwnedPointer(info, "Empty Action", OM_V(m_EmptyAction), action);
    AddOwnedPointer(info, "Too Short Action", OM_V(m_TooShortAction), action);
    AddOwnedPointer(info, "Too Long Action", OM_V(m_TooLongAction), action);
    AddOwnedPointer(info, "Illegal Character Action", OM_V(m_IllegalCharacterAction), action);
    AddOwnedPointer(info, "Missing Character Action", OM_V(m_MissingCharacterAction), action);
}
OM_IMPLEMENT_CLASS(CFormActionValidateFormEditControlGeneral, CFormAction, 1.0f,
                   &CFormActionValidateFormEditControlGeneral::Declare)

void CFormActionValidateFormEditControlGeneral::Warn(const CRefString& controlName, char16_t character) {
    // With no warning control named or found, nothing is shown, but the caller still runs its
    // failure action.
    auto* warning = FindFormControl<CFormStaticControl>(controlName);
    if (!warning) return;
    CRefString text = warning->GetText();
    CRefString replacement(&character, 1);
    // A character below 256 goes in as one narrow char; any other stays a single UTF-16 unit.
    if (character < 256) {
        const char narrow = static_cast<char>(character);
        replacement = CRefString(&narrow, 1);
    }
    // Only the first "%c" is replaced, and the result is written back as the control's text.
    text.ReplaceFirst("%c", replacement);
    warning->SetText(text);
}

bool CFormActionValidateFormEditControlGeneral::Execute() {
    auto* edit = FindFormControl<CFormEditControl>(m_EditControlName);
    // A missing edit control fails validation without running any action.
    if (!edit) return false;
    const CRefString text = edit->GetText();
    const int64_t length = text.Length();
    // Checks run in this order: length, legal characters, required characters; the first failure
    // runs its action and answers false. With minimum 3, "" runs the Empty action and "ab" the Too
    // Short action; with minimum 0, empty text passes.
    if (length < m_MinimumLength) {
        ExecuteIfSet(length == 0 ? m_EmptyAction : m_TooShortAction);
        return false;
    }
    // With maximum 8, a 10-character text runs the Too Long action.
    if (length > m_MaximumLength) {
        ExecuteIfSet(m_TooLongAction);
        return false;
    }
    // An empty legal set allows any character; otherwise the first character outside it is
    // reported, e.g. legal "0123456789" with text "12a4" warns with 'a'.
    if (m_LegalCharacters.HasText()) {
        for (uint32_t i = 0; i < text.Length(); ++i) {
            const char16_t c = text.GetAt(i);
            if (m_LegalCharacters.Find(c) >= 0) continue;
            Warn(m_IllegalWarningControlName, c);
            ExecuteIfSet(m_IllegalCharacterAction);
            return false;
        }
    }
    // Each required character must appear at least once, and the first one missing, in the
    // required string's order, is reported: required "@." with text "a@b" warns with '.'.
    for (uint32_t i = 0; i < m_RequiredCharacters.Length(); ++i) {
        const char16_t c = m_RequiredCharacters.GetAt(i);
        if (text.Find(c) >= 0) continue;
        Warn(m_MissingWarningControlName, c);
        ExecuteIfSet(m_MissingCharacterAction);
        return false;
    }
    return true;
}

void CFormActionValidateFormChoiceBoxControlGeneral::Declare(CClassInfo* info) {
    AddString(info, "Name Of Form Choice Box Control",
              OM_FIELD_OFFSET(CFormActionValidateFormChoiceBoxControlGeneral, m_ChoiceBoxControlName));
    AddOwnedPointer(info, "No Selection Action",
                    OM_FIELD_OFFSET(CFormActionValidateFormChoiceBoxControlGeneral, m_NoSelectionAction),
                    CFormAction::GetStaticClassInfo());
}
OM_IMPLEMENT_CLASS(CFormActionValidateFormChoiceBoxControlGeneral, CFormAction, 1.0f,
                   &CFormActionValidateFormChoiceBoxControlGeneral::Declare)

bool CFormActionValidateFormChoiceBoxControlGeneral::Execute() {
    auto* choice = FindFormControl<CFormChoiceBoxControl>(m_ChoiceBoxControlName);
    if (!choice) return false;
    // Index 0 counts as no selection, and any other index passes; GetSelection reads the widget's
    // current item first.
    if (choice->GetSelection() != 0) return true;
    ExecuteIfSet(m_NoSelectionAction);
    return false;
}
