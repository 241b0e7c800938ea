// The scripted test action and action-file reading.
#include "TestActions.h"

#include "storefront/core/files/CFileBuf.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/object/CObjectFileStream.h"

// The file keys "Label" and "Answer" map to the two fields. Answer is false when the file leaves
// it out.
void CTestAnswerAction::Declare(CClassInfo* info) {
    AddString(info, "Label", OM_FIELD_OFFSET(CTestAnswerAction, m_Label));
    AddBool(info, "Answer", OM_FIELD_OFFSET(CTestAnswerAction, m_Answer), false);
}
OM_IMPLEMENT_CLASS(CTestAnswerAction, CFormAction, 1.0f, &CTestAnswerAction::Declare)

std::vector<std::string>& CTestAnswerAction::Log() {
    static std::vector<std::string> log;
    return log;
}

bool CTestAnswerAction::Execute() {
    // Every run appends its label to the shared static log, which persists between tests until
    // cleared.
    Log().push_back(m_Label.c_str());
    return m_Answer != 0;
}

CFormAction* ReadActionFile(const char* name) {
    // The class info is touched first so an action file may name CTestAnswerAction. The caller
    // owns the returned action.
    CTestAnswerAction::GetStaticClassInfo();
    const std::string path = std::string(PELMO_TEST_INPUTS) + "/actions/" + name;
    CObject* object = CreateObjectFromFile(path.c_str(), kFileVerbatim, false, nullptr,
                                           CFormAction::GetStaticClassInfo());
    return static_cast<CFormAction*>(object);
}

std::string JoinedLog() {
    std::string out;
    // Entries are joined with single blanks. An empty log gives "".
    for (const std::string& entry : CTestAnswerAction::Log()) out += (out.empty() ? "" : " ") + entry;
    return out;
}
