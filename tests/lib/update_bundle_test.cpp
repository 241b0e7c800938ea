// Installing what the library staged from the signed test update bundle: the rebuilt packs replace
// the installed ones under the key of the installation's key file; a staged pack changed after
// staging is refused, the installed packs stay, and the library is asked to show its failure page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api/OmbriskApi.h"
#include "lib/UpdateInstall.h"
#include "lib/om_apifunctions.h"
#include "tests/lib/BindingFixture.h"

namespace {

namespace fs = std::filesystem;

std::string Data(const std::string& relative) { return std::string(PELMO_UPDATE_TEST_DATA) + "/" + relative; }

class StagedBundleInstall : public BindingTest {
protected:
    // The installed library with the generated packs, what the library staged in "Update/", and
    // the test key as the installation's key setting.
    void prepare() {
        installLibrary("fake_ombrisk");
        for (const char* name : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig"})
            ASSERT_TRUE(writeAll(lib_ + name, readAll(Data(std::string("library/") + name)))) << name;
        makeFolder(lib_ + "Update");
        for (const auto& entry : fs::directory_iterator(Data("staged")))
            fs::copy_file(entry.path(), lib_ + "Update/" + entry.path().filename().string());
        ASSERT_TRUE(writeAll(lib_ + "UpdateKey.txt", readAll(Data("UpdateKey.txt"))));
        ombinding::setUpdatePublicKey(nullptr);
    }

    void runUpdate() {
        control_.completeAfterDraws = -1;
        control_.updateAfterDraws = 1;
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
        drawThroughSwap(buffer_, 16);
        ombinding::waitForUpdatePreparation();
        drawThroughSwap(buffer_, 16);
    }

    uint32_t buffer_[4] = {};
};

TEST_F(StagedBundleInstall, TheRebuiltPacksAreInstalled) {
    prepare();
    runUpdate();
    EXPECT_EQ(readAll(lib_ + "Kelvane.dat"), readAll(Data("expected/Kelvane.dat")));
    EXPECT_EQ(readAll(lib_ + "Channel.dat"), readAll(Data("expected/Channel.dat")));
    EXPECT_FALSE(fs::exists(lib_ + "Update/Kelvane.red")) << "the staging leftovers go";
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_EQ(control_.draws[1].showFailurePage, 0);
    EXPECT_EQ(control_.draws[1].updateFailed, 0);
    OM_ShutDown();
}

// The installed files are handed on to other games only with signatures that hold, so every file
// the update installed must still agree with the signature installed beside it.
TEST_F(StagedBundleInstall, EveryInstalledFileAgreesWithItsSignature) {
    prepare();
    runUpdate();
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(Data("staged"))) {
        const std::string name = entry.path().filename().string();
        // The download leftovers (".red") are dropped before the installation; signatures are checked
        // with their files.
        const std::string ext = fs::path(name).extension().string();
        if (ext == ".sig" || ext == ".red") continue;
        ASSERT_TRUE(fs::exists(lib_ + name + ".sig")) << name;
        EXPECT_EQ(readAll(lib_ + name), readAll(entry.path().string())) << name;
        EXPECT_TRUE(ombinding::verifyUpdateSignature(readAll(lib_ + name), readAll(lib_ + name + ".sig"))) << name;
        ++checked;
    }
    EXPECT_GE(checked, 2);
    EXPECT_FALSE(fs::exists(lib_ + "Update/Kelvane.dat.sig")) << "the staged signatures go with their files";
    OM_ShutDown();
}

TEST_F(StagedBundleInstall, AStagedPackChangedAfterStagingIsRefused) {
    prepare();
    std::vector<uint8_t> bytes = readAll(lib_ + "Update/Channel.dat");
    bytes[bytes.size() / 3] ^= 0x10;
    ASSERT_TRUE(writeAll(lib_ + "Update/Channel.dat", bytes));
    runUpdate();
    EXPECT_EQ(readAll(lib_ + "Kelvane.dat"), readAll(Data("library/Kelvane.dat")));
    EXPECT_EQ(readAll(lib_ + "Channel.dat"), readAll(Data("library/Channel.dat")));
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_EQ(control_.draws[1].showFailurePage, 1) << "the library is asked to show \"LastUpdateFailed\"";
    EXPECT_EQ(control_.draws[1].updateFailed, 1);
    OM_ShutDown();
}

}  // namespace
