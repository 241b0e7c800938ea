// The sequence and condition actions. Neither passes substitution on to the actions inside it.
#include "storefront/forms/actions/CompositeActions.h"

#include "storefront/forms/FormProperties.h"

void CMultipleActionsFormAction::Declare(CClassInfo* info) {
    info->SetDescription("Executes multiple form actions one after the other.");
    // The list is kept in three fields: pointer, count and capacity. Each entry must be of
    // CFormAction's class or one derived from it, which is what lets Execute cast the entries with
    // static_cast.
    AddOwnedPointerArray(info, "Action", OM_FIELD_OFFSET(CMultipleActionsFormAction, m_pActions),
                         OM_FIELD_OFFSET(CMultipleActionsFormAction, m_ActionCount),
                         OM_FIELD_OFFSET(CMultipleActionsFormAction, m_ActionCapacity), "m_pActions", "Action",
                         CFormAction::GetStaticClassInfo());
    // The flag is stored in the one-byte m_ExitOnFalse and is off by default. With it off, a
    // failing action does not stop the sequence.
    AddBool(info, "Exit As Soon As An Action Returns False", OM_FIELD_OFFSET(CMultipleActionsFormAction, m_ExitOnFalse),
            false);
}
OM_IMPLEMENT_CLASS(CMultipleActionsFormAction, CFormAction, 1.0f, &CMultipleActionsFormAction::Declare)

bool CMultipleActionsFormAction::Execute() {
    // An empty list answers false, not true.
    if (!m_ActionCount) return false;
    bool anyTrue = false;
    // Actions run in list order, and null entries are skipped without counting either way.
    // Example: answers true, false, true give true when the flag is off. With the flag on, the
    // second action's false ends the run, and the third never executes.
    for (uint32_t i = 0; i < m_ActionCount; ++i) {
        auto* action = static_cast<CFormAction*>(m_pActions[i]);
        if (!action) continue;
        if (action->Execute()) anyTrue = true;
        else if (m_ExitOnFalse) return false;
    }
    // The answer is true only when at least one action answered true, so a list holding nothing
    // but null entries also answers false.
    return anyTrue;
}

void CIfFormAction::Declare(CClassInfo* info) {
    info->SetDescription("Executes actions conditionally based on the result of a 'try' action.");
    CClassInfo* action = CFormAction::GetStaticClassInfo();
    // All three branches are optional owned pointers, and each is restricted to action classes.
    AddOwnedPointer(info, "If", OM_FIELD_OFFSET(CIfFormAction, m_If), action);
    AddOwnedPointer(info, "Then", OM_FIELD_OFFSET(CIfFormAction, m_Then), action);
    AddOwnedPointer(info, "Else", OM_FIELD_OFFSET(CIfFormAction, m_Else), action);
    AddBool(info, "Return failure if the If failes", OM_FIELD_OFFSET(CIfFormAction, m_ReturnFailureIfIfFails), false);
    SetLastHelpText(info,
                    "Normally this action answers the result of the Else action when the If action fails. Check this "
                    "box to answer failure whatever the Else action answers. The answer when the If action succeeds "
                    "is not affected.");
}
OM_IMPLEMENT_CLASS(CIfFormAction, CFormAction, 1.0f, &CIfFormAction::Declare)

bool CIfFormAction::Execute() {
    // Without an If action, neither branch runs and the answer is false.
    if (!m_If) return false;
    // A missing Then counts as success.
    if (m_If->Execute()) return m_Then ? m_Then->Execute() : true;
    // The Else action runs even when the flag below forces failure, so its side effects still
    // happen. A missing Else answers true.
    const bool elseAnswer = m_Else ? m_Else->Execute() : true;
    return m_ReturnFailureIfIfFails ? false : elseAnswer;
}
