// The binding's choice between the installed library and a player's updated copy: the newer of the
// two signed libraries by the service pack's version, a copy that does not verify passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/BindingState.h"
#include "lib/LibraryChoice.h"
#include "lib/UpdateInstall.h"
#include "platform/Signature.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = PELMO_UPDATE_TEST_DATA;

std::string here(const std::string& name) { return (fs::current_path() / name).string() + "/"; }

void copy(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

class LibraryChoice : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(kData + "/UpdateKey.txt");
        std::string hex;
        in >> hex;
        uint8_t key[ombinding::kUpdateKeyBytes];
        ASSERT_TRUE(platform::parseHexKey(hex, key));
        ombinding::setUpdatePublicKey(key);
        for (const char* f : {"installed", "installed-data", "player"}) {
            fs::remove_all(here(f));
            fs::create_directories(here(f));
        }
        s_.installedLibraryFolder = here("installed");
        s_.keyFolder = here("installed-data");
        s_.libraryFolder = here("player");
        // The installed service pack is version 3; the staged one an update rebuilds is version 4.
        copy(kData + "/library/Kelvane.dat", s_.keyFolder + "Kelvane.dat");
        copy(kData + "/library/Ombrisk.dll", s_.installedLibraryFolder + "Ombrisk.dll");
    }
    void TearDown() override { ombinding::setUpdatePublicKey(nullptr); }

    // The player's folder as an installed update leaves it: the library and the service pack, each
    // with its signature.
    void installUpdate(const std::string& packFolder) {
        for (const char* f : {"Ombrisk.dll", "Ombrisk.dll.sig"}) copy(kData + "/library/" + f, s_.libraryFolder + f);
        for (const char* f : {"Kelvane.dat", "Kelvane.dat.sig"}) copy(packFolder + f, s_.libraryFolder + f);
    }

    ombinding::BindingState s_;
};

TEST_F(LibraryChoice, ThePacksVersionRecordIsRead) {
    EXPECT_EQ(ombinding::packVersion(kData + "/library/Kelvane.dat", "Resources/Kelvane.version.txt"), 3);
    EXPECT_EQ(ombinding::packVersion(kData + "/staged/Kelvane.dat", "Resources/Kelvane.version.txt"), 4);
    EXPECT_EQ(ombinding::packVersion(kData + "/library/Kelvane.dat", "Resources/Other.version.txt"), 0);
    EXPECT_EQ(ombinding::packVersion(kData + "/missing.dat", "Resources/Kelvane.version.txt"), 0);
    // Not a pack at all.
    EXPECT_EQ(ombinding::packVersion(kData + "/UpdateKey.txt", "Resources/Kelvane.version.txt"), 0);
}

TEST_F(LibraryChoice, TheRunFolderLoadsItsOwnLibrary) {
    s_.libraryFolder = s_.installedLibraryFolder;
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll");
}

TEST_F(LibraryChoice, WithNothingInThePlayersFolderTheInstalledLibraryLoads) {
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll");
}

TEST_F(LibraryChoice, ANewerSignedUpdateInThePlayersFolderLoads) {
    installUpdate(kData + "/staged/");
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.libraryFolder + "Ombrisk.dll");
}

TEST_F(LibraryChoice, AnUpdateNoNewerThanTheInstallIsPassedOver) {
    // The system's packages brought the install up to the update's version (or past it).
    installUpdate(kData + "/library/");
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll");
    copy(kData + "/staged/Kelvane.dat", s_.keyFolder + "Kelvane.dat");
    installUpdate(kData + "/staged/");
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll");
}

TEST_F(LibraryChoice, AnUpdateThatDoesNotVerifyIsPassedOverWithALine) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& folder);
    };
    const Case cases[] = {
        {"library changed", [](const std::string& f) { std::ofstream(f + "Ombrisk.dll", std::ios::app) << "x"; }},
        {"library unsigned", [](const std::string& f) { fs::remove(f + "Ombrisk.dll.sig"); }},
        {"pack changed", [](const std::string& f) { std::ofstream(f + "Kelvane.dat", std::ios::app) << "x"; }},
        {"pack unsigned", [](const std::string& f) { fs::remove(f + "Kelvane.dat.sig"); }},
        {"pack missing", [](const std::string& f) { fs::remove(f + "Kelvane.dat"); }},
    };
    for (const Case& c : cases) {
        installUpdate(kData + "/staged/");
        c.damage(s_.libraryFolder);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("does not verify"), std::string::npos) << c.name << ": " << err;
    }
}

}  // namespace
