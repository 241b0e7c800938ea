// A scripted action for tests: answers its "Answer" and logs its "Label" when run.
#pragma once

#include <string>
#include <vector>

#include "storefront/forms/actions/CFormAction.h"

class CTestAnswerAction : public CFormAction {
    OM_FORM_ACTION(CTestAnswerAction)
    // Every run, in order, by label.
    static std::vector<std::string>& Log();

private:
    CRefString m_Label;
    uint8_t m_Answer = 0;
};

// Reads an action file of inputs/actions/; null when it does not read.
CFormAction* ReadActionFile(const char* name);
std::string JoinedLog();
