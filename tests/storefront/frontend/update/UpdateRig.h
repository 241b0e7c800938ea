// Shared rig of the download and update tests: the forms rig in a scratch library folder, the
// signed test update data written at build time, the test key trusted, and a counting action.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../download/ScriptedClient.h"
#include "FormsFixture.h"
#include "storefront/forms/actions/CFormAction.h"

// Counts its runs by label, so form files can show which of their actions ran.
class CCountingTestAction : public CFormAction {
    OM_FORM_ACTION(CCountingTestAction)
public:
    static std::map<std::string, int>& Counts();

private:
    CRefString m_Label;
};

class UpdateTest : public FormsTest {
public:
    void SetUp() override;
    void TearDown() override;

    // A file of the generated update data.
    static std::string Data(const std::string& relative);
    static std::vector<uint8_t> ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
    static bool SameBytes(const std::string& a, const std::string& b);
    // Files (not folders) directly in a folder, sorted; empty when the folder is missing.
    static std::vector<std::string> FilesIn(const std::string& folder);
    // Every entry of a stored pack marked as deflated, in its directory entry and its local header.
    static std::vector<uint8_t> MarkedDeflated(std::vector<uint8_t> pack);
    // The generated library folder's signed packs copied into the current (library) folder.
    void PutLibrary();
    void PutBundle(const std::string& name);
    // Downloads go through `client` until the test ends.
    void UseScriptedClient();
    // Polls a running staging, as the frames would, until it is over.
    static void FinishStaging();

    ScriptedClient client;
};
