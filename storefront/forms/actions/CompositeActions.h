// Actions that run other actions: a sequence, and a condition with two branches.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

class CMultipleActionsFormAction : public CFormAction {
    OM_FORM_ACTION(CMultipleActionsFormAction)
    uint32_t GetActionCount() const { return m_ActionCount; }

private:
    CObject** m_pActions = nullptr;
    uint32_t m_ActionCount = 0;
    uint32_t m_ActionCapacity = 0;
    uint8_t m_ExitOnFalse = 0;
};

class CIfFormAction : public CFormAction {
    OM_FORM_ACTION(CIfFormAction)

private:
    CFormAction* m_If = nullptr;
    CFormAction* m_Then = nullptr;
    CFormAction* m_Else = nullptr;
    uint8_t m_ReturnFailureIfIfFails = 0;
};
