// The update test rig.
#include "UpdateRig.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storefront/core/pack/ZipFormat.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "tools/updatebundle/BundleWriter.h"

// Registers the Label field, so a form text line such as "Label=no update" fills m_Label when the
// action is read.
void CCountingTestAction::Declare(CClassInfo* info) {
    AddString(info, "Label", OM_FIELD_OFFSET(CCountingTestAction, m_Label));
}
OM_IMPLEMENT_CLASS(CCountingTestAction, CFormAction, 1.0f, &CCountingTestAction::Declare)

bool CCountingTestAction::Execute() {
    // The map's operator[] starts an unseen label at 0, so the first run counts 1; returning true
    // lets the enclosing form go on.
    ++Counts()[m_Label.c_str()];
    return true;
}

// Returns at once when no staging is running; on passing the deadline it records a failure and
// leaves the worker running.
void UpdateTest::FinishStaging() {
    // The bound only ends a check whose worker never ends: each ends within seconds where it works.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (IsStagingRunning()) {
        PollStaging();
        // Checked again after the poll, so a staging that the poll finished is not followed by one
        // more sleep.
        if (!IsStagingRunning()) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the staging worker never ended";
            return;
        }
        ::usleep(100);
    }
}

std::map<std::string, int>& CCountingTestAction::Counts() {
    // One map for the whole process, so SetUp clears it and each case clears it before running its
    // form.
    static std::map<std::string, int> counts;
    return counts;
}

void UpdateTest::SetUp() {
    FormsTest::SetUp();
    (void)CCountingTestAction::GetStaticClassInfo();
    CCountingTestAction::Counts().clear();
    uint8_t key[32];
    // Bundles and packs signed with TestSeed verify because its public key is made the trusted one
    // here.
    updatebundle::PublicKey(updatebundle::TestSeed(), key);
    updatesig::SetPublicKeyForTesting(key);
    GetKelvaneState().SetUpdateRequired(false);
    std::filesystem::create_directories("Update");
}

void UpdateTest::TearDown() {
    // Staging is stopped and waited for before downloads and the trusted key are reset, so no
    // worker outlives this test.
    SetStagingBlockHookForTesting(nullptr);
    // A test may wait for a worker the frames never wait for: the next test's folder is its own.
    StopStaging();
    FinishStaging();
    CancelWebDownloads();
    CDownloadWorkerWindow::SetClientForTesting(nullptr);
    updatesig::SetPublicKeyForTesting(nullptr);
    GetKelvaneState().SetUpdateRequired(false);
    FormsTest::TearDown();
}

std::string UpdateTest::Data(const std::string& relative) { return std::string(PELMO_UPDATE_TEST_DATA) + "/" + relative; }

// A missing or unreadable file reads as an empty vector.
std::vector<uint8_t> UpdateTest::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void UpdateTest::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool UpdateTest::SameBytes(const std::string& a, const std::string& b) {
    // Two missing files do not count as the same.
    return std::filesystem::exists(a) && std::filesystem::exists(b) && ReadBytes(a) == ReadBytes(b);
}

std::vector<std::string> UpdateTest::FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code form makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> UpdateTest::MarkedDeflated(std::vector<uint8_t> pack) {
    // Takes the end record as the last 22 bytes, so a pack with an archive comment is not handled.
    const size_t endAt = pack.size() - 22;
    size_t at = packfmt::Get32(&pack[endAt + 16]);
    // 0x02014B50 is the zip central directory signature. Method 8 (deflate) is written at offset
    // 10 of each directory entry and at offset 8 of the local header found through offset 42. The
    // data stays stored, and each step skips 46 bytes plus the name, extra and comment lengths.
    while (at + 46 <= endAt && packfmt::Get32(&pack[at]) == 0x02014B50) {
        packfmt::Put16(&pack[at + 10], 8);
        packfmt::Put16(&pack[packfmt::Get32(&pack[at + 42]) + 8], 8);
        at += 46 + packfmt::Get16(&pack[at + 28]) + packfmt::Get16(&pack[at + 30]) + packfmt::Get16(&pack[at + 32]);
    }
    return pack;
}

void UpdateTest::PutLibrary() {
    for (const char* name : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig", "Ombrisk.dll", "Ombrisk.dll.sig"})
        WriteBytes(name, ReadBytes(Data(std::string("library/") + name)));
}

// Every bundle lands at Update/Update.red, whatever its name in the data.
void UpdateTest::PutBundle(const std::string& name) { WriteBytes("Update/Update.red", ReadBytes(Data("bundles/" + name))); }

void UpdateTest::UseScriptedClient() { CDownloadWorkerWindow::SetClientForTesting(&client); }
