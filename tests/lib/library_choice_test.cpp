// The binding's choice between the installed library and a player's updated copy: the newer of the
// two signed libraries by the service pack's version, a copy that does not verify passed over.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/BindingState.h"
#include "lib/LibraryChoice.h"
#include "lib/UpdateInstall.h"
#include "platform/Signature.h"
#include "platform/files/BlockRead.h"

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
    void TearDown() override {
        ombinding::setLibraryCheckHookForTesting({});
        ombinding::setUpdatePublicKey(nullptr);
    }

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

TEST_F(LibraryChoice, ALibraryCutWhileItIsCheckedFailsCleanlyWithALine) {
    struct Case {
        const char* name;
        size_t size;  // the player's library before the cut; 0 for the signed one as it is
        int cutAt;    // the hook's call (before each block) that cuts it
        off_t to;
    };
    const Case cases[] = {
        {"the signed library cut before its only block", 0, 1, 4},
        {"a library of several blocks cut after its first", 3 * platform::kReadBlockBytes + 5, 2, 100},
        {"a library of several blocks cut inside its last", 3 * platform::kReadBlockBytes + 5, 3,
         off_t(2 * platform::kReadBlockBytes + 7)},
    };
    for (const Case& c : cases) {
        installUpdate(kData + "/staged/");
        const std::string library = s_.libraryFolder + "Ombrisk.dll";
        if (c.size) fs::resize_file(library, c.size);
        int calls = 0;
        ombinding::setLibraryCheckHookForTesting([&] {
            if (++calls == c.cutAt) EXPECT_EQ(::truncate(library.c_str(), c.to), 0);
            return false;
        });
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("changed while it was read"), std::string::npos) << c.name << ": " << err;
        EXPECT_GE(calls, c.cutAt) << c.name;
    }
}

TEST_F(LibraryChoice, APlantedLibraryOverTheLimitIsRefusedAtOnceWithOneLine) {
    installUpdate(kData + "/staged/");
    // Sparse, as large as the planted file that held every start: a look costs nothing, a read would.
    const std::string library = s_.libraryFolder + "Ombrisk.dll";
    const int fd = ::open(library.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(480) << 20), 0);
    ::close(fd);
    int blocks = 0;
    ombinding::setLibraryCheckHookForTesting([&] {
        ++blocks;
        return false;
    });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(blocks, 0) << "nothing of it is read";
    EXPECT_NE(err.find("is larger than 128 MiB"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // At the limit it is read (and, unsigned as it is then, passed over for its signature).
    fs::resize_file(library, platform::kMaxSignedFileBytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll");
    const std::string atLimit = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(atLimit.find("carries no valid signature"), std::string::npos) << atLimit;
    EXPECT_EQ(blocks, int(platform::kMaxSignedFileBytes / platform::kReadBlockBytes) + 1);
}

TEST_F(LibraryChoice, TheLibraryAnInstallJustSwitchedInIsBoundWithoutReadingItAgain) {
    // The install verified these bytes: reading all of them once more would hold the frames for as
    // long as the check takes, up to the 128 MiB a library may hold. A library of ten blocks (its
    // signature no longer holds, so a check would refuse it) tells a check from none.
    const std::string library = s_.libraryFolder + "Ombrisk.dll";
    const auto plant = [&] {
        installUpdate(kData + "/staged/");
        fs::resize_file(library, 10 * platform::kReadBlockBytes);
    };
    int blocks = 0;
    ombinding::setLibraryCheckHookForTesting([&] {
        ++blocks;
        return false;
    });
    plant();
    ombinding::vouchForInstalledLibrary(s_, {s_.libraryFolder + "Kelvane.dat", library});
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), library);
    EXPECT_LT(blocks, 10) << "the library is not read again";
    // Anything else at that name since, or the same file written since, is checked as at a start.
    struct Case {
        const char* name;
        void (*change)(const std::string& library);
    };
    const Case cases[] = {
        {"written to in place", [](const std::string& l) { std::ofstream(l, std::ios::app) << 'x'; }},
        {"replaced by another file", [](const std::string& l) {
             copy(l, l + ".other");
             fs::rename(l + ".other", l);
         }},
        {"untouched, but the install switched in no library", [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        plant();
        ombinding::vouchForInstalledLibrary(
            s_, {std::string(c.name).find("no library") != std::string::npos ? s_.libraryFolder + "Kelvane.dat" : library});
        c.change(library);
        blocks = 0;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_GE(blocks, 10) << c.name;
        EXPECT_NE(err.find("does not verify"), std::string::npos) << c.name << ": " << err;
    }
}

TEST_F(LibraryChoice, AStopBetweenBlocksEndsTheCheckAtOnce) {
    installUpdate(kData + "/staged/");
    const std::string library = s_.libraryFolder + "Ombrisk.dll";
    fs::resize_file(library, 10 * platform::kReadBlockBytes);
    int blocks = 0;
    ombinding::setLibraryCheckHookForTesting([&] { return ++blocks == 3; });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ombinding::chooseLibraryFile(s_), s_.installedLibraryFolder + "Ombrisk.dll");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(blocks, 3) << "no block is read after the stop";
    EXPECT_NE(err.find("a stop came"), std::string::npos) << err;
}

}  // namespace
