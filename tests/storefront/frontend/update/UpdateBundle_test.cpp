// Staging a downloaded update bundle: only a bundle signed with the trusted key, whose rebuilt
// packs are the ones it was signed for, is staged; anything else leaves "Update/" empty and the
// installed files as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UpdateRig.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

using UpdateBundle = UpdateTest;

TEST_F(UpdateBundle, OnlyAWhollySignedBundleIsStaged) {
    const struct {
        const char* bundle;
        bool staged;
        bool nothingToDo;
    } cases[] = {
        {"Update.red", true, false},
        {"BadSignature.red", false, false},
        {"WrongKey.red", false, false},
        {"Truncated.red", false, false},
        {"Unsigned.red", false, false},
        {"UnsignedResult.red", false, false},
        {"WrongResult.red", false, false},
        {"NoPatch.red", false, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        PutBundle(c.bundle);
        bool nothingToDo = false;
        EXPECT_EQ(StageUpdateBundle(&nothingToDo), c.staged) << c.bundle;
        EXPECT_EQ(nothingToDo, c.nothingToDo) << c.bundle;
        EXPECT_FALSE(std::filesystem::exists("Update/Update.red")) << c.bundle;
        for (const char* name : {"Kelvane.dat", "Channel.dat"})
            EXPECT_TRUE(SameBytes(name, Data(std::string("library/") + name))) << c.bundle << ": " << name;
        if (!c.staged) {
            EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.bundle;
            EXPECT_EQ(FilesIn("Backup"), std::vector<std::string>{}) << c.bundle;
            continue;
        }
        EXPECT_TRUE(SameBytes("Update/Kelvane.dat", Data("expected/Kelvane.dat"))) << c.bundle;
        EXPECT_TRUE(SameBytes("Update/Channel.dat", Data("expected/Channel.dat"))) << c.bundle;
        EXPECT_TRUE(updatesig::VerifyFile("Update/Kelvane.dat")) << c.bundle;
        EXPECT_TRUE(updatesig::VerifyFile("Update/Channel.dat")) << c.bundle;
        EXPECT_FALSE(std::filesystem::exists("Update/Ombrisk.dll")) << c.bundle;
        EXPECT_TRUE(SameBytes("Backup/Kelvane.dat", "Kelvane.dat")) << c.bundle;
        EXPECT_TRUE(SameBytes("Backup/Channel.dat.sig", "Channel.dat.sig")) << c.bundle;
    }
}

TEST_F(UpdateBundle, TheActionSetsTheUpdateFlagOrRunsItsNoUpdateAction) {
    const std::string text =
        "CFormActionProcessUpdateFile\r\n{\r\n\tNo Update Required Action=CCountingTestAction\r\n\t{\r\n"
        "\t\tLabel=no update\r\n\t}\r\n}\r\n";
    CObjectFileStream stream;
    ASSERT_TRUE(stream.Attach(text, CObjectFileStream::kRead, true));
    CFormActionProcessUpdateFile process;
    ASSERT_TRUE(process.ReadFromStream(stream));
    const struct {
        const char* bundle;
        bool answer;
        bool updateRequired;
        int noUpdateRuns;
    } cases[] = {
        {"NoPatch.red", true, false, 1},
        {"BadSignature.red", false, false, 0},
        {"Update.red", true, true, 0},
        {"Truncated.red", false, false, 0},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        PutLibrary();
        PutBundle(c.bundle);
        CCountingTestAction::Counts().clear();
        GetKelvaneState().SetUpdateRequired(true);
        EXPECT_EQ(process.Execute(), c.answer) << c.bundle;
        EXPECT_EQ(GetKelvaneState().IsUpdateRequired(), c.updateRequired) << c.bundle;
        EXPECT_EQ(CCountingTestAction::Counts()["no update"], c.noUpdateRuns) << c.bundle;
    }
}

// The rebuilt packs are ordinary stored zips that other tools read.
TEST_F(UpdateBundle, RebuiltPacksPassOtherZipReaders) {
    PutLibrary();
    PutBundle("Update.red");
    ASSERT_TRUE(StageUpdateBundle(nullptr));
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system("unzip -tq Update/Kelvane.dat >/dev/null"), 0);
        EXPECT_EQ(std::system("unzip -tq Update/Channel.dat >/dev/null"), 0);
    }
    if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
        const char* script =
            "python3 -c \"import zipfile,sys; z=zipfile.ZipFile('Update/Kelvane.dat'); "
            "sys.exit(0 if z.testzip() is None and sorted(z.namelist())==['Resources/Frames/a.txt',"
            "'Resources/Kelvane.version.txt','Resources/b.txt','Resources/c.txt'] and "
            "z.read('Resources/Frames/a.txt')==b'new a' else 1)\"";
        EXPECT_EQ(std::system(script), 0);
    }
}

// A step that cannot complete leaves the installed files whole and nothing half-staged.
TEST_F(UpdateBundle, AnInterruptedStagingLeavesTheInstalledFilesAlone) {
    const struct {
        const char* name;
        const char* blocker;  // a folder where staging must write a file
    } cases[] = {
        {"rebuilt service pack", "Update/Kelvane.dat"},
        {"rebuilt channel pack", "Update/Channel.dat"},
        {"backup", "Backup/Kelvane.dat"},
        {"saved patch", "Update/Channel.red"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        PutBundle("Update.red");
        std::filesystem::create_directories(c.blocker);
        EXPECT_FALSE(StageUpdateBundle(nullptr)) << c.name;
        for (const char* name : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig"})
            EXPECT_TRUE(SameBytes(name, Data(std::string("library/") + name))) << c.name << ": " << name;
        EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(GetKelvaneState().IsUpdateRequired()) << c.name;
    }
}

}  // namespace
