// The binding's choice between the installed library and a player's updated copy: the newer of the
// two signed libraries by the service pack's version, a copy that does not verify passed over.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/BindingState.h"
#include "lib/LibraryChoice.h"
#include "lib/UpdateInstall.h"
#include "platform/files/Folder.h"
#include "platform/Signature.h"
#include "platform/files/BlockRead.h"

namespace {

namespace fs = std::filesystem;

// Folder of signed test files, supplied by the build as PELMO_UPDATE_TEST_DATA.
const std::string kData = PELMO_UPDATE_TEST_DATA;

// Ends with a slash so file names can be appended directly.
std::string here(const std::string& name) { return (fs::current_path() / name).string() + "/"; }

void copy(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

class LibraryChoice : public ::testing::Test {
protected:
    // The public key is read as hex from UpdateKey.txt, and the test fails at once if it does not
    // parse to kUpdateKeyBytes bytes. The three folders are recreated empty for every test, so
    // files left by an earlier test, such as the failed-check record, cannot affect this one.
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
    // Clears the hook and the key so that neither outlasts the test.
    void TearDown() override {
        ombinding::setLibraryCheckHookForTesting({});
        ombinding::setUpdatePublicKey(nullptr);
    }

    // The player's folder as an installed update leaves it: the library and the service pack, each
    // with its signature.
    void installUpdate(const std::string& packFolder) {
        // The library and its signature are always the same signed pair; only the pack varies,
        // version 3 from library/ and version 4 from staged/.
        for (const char* f : {"Ombrisk.dll", "Ombrisk.dll.sig"}) copy(kData + "/library/" + f, s_.libraryFolder + f);
        for (const char* f : {"Kelvane.dat", "Kelvane.dat.sig"}) copy(packFolder + f, s_.libraryFolder + f);
    }

    // The file chosen now, on this thread.
    std::string choose() { return ombinding::chooseLibrary(ombinding::libraryChoiceInputs(s_)).file; }

    // The state whose three folders (install, install's pack, player) the choice reads.
    ombinding::BindingState s_;
};

TEST_F(LibraryChoice, ThePacksVersionRecordIsRead) {
    // A record that is absent, a missing file, and a file that is not a pack all read as version
    // 0.
    EXPECT_EQ(ombinding::packVersion(kData + "/library/Kelvane.dat", "Resources/Kelvane.version.txt"), 3);
    EXPECT_EQ(ombinding::packVersion(kData + "/staged/Kelvane.dat", "Resources/Kelvane.version.txt"), 4);
    EXPECT_EQ(ombinding::packVersion(kData + "/library/Kelvane.dat", "Resources/Other.version.txt"), 0);
    EXPECT_EQ(ombinding::packVersion(kData + "/missing.dat", "Resources/Kelvane.version.txt"), 0);
    // Not a pack at all.
    EXPECT_EQ(ombinding::packVersion(kData + "/UpdateKey.txt", "Resources/Kelvane.version.txt"), 0);
}

// When the player's folder is the install folder, the choice lands on the install's own library.
TEST_F(LibraryChoice, TheRunFolderLoadsItsOwnLibrary) {
    s_.libraryFolder = s_.installedLibraryFolder;
    EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll");
}

TEST_F(LibraryChoice, WithNothingInThePlayersFolderTheInstalledLibraryLoads) {
    EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll");
}

// Staged pack 4 against installed pack 3: the player's copy is newer and verifies, so it is
// chosen.
TEST_F(LibraryChoice, ANewerSignedUpdateInThePlayersFolderLoads) {
    installUpdate(kData + "/staged/");
    EXPECT_EQ(choose(), s_.libraryFolder + "Ombrisk.dll");
}

// First 3 against 3, then 4 against 4 once the install's pack is raised. Both equal cases keep the
// installed library, so only a strictly higher version wins.
TEST_F(LibraryChoice, AnUpdateNoNewerThanTheInstallIsPassedOver) {
    // The system's packages brought the install up to the update's version (or past it).
    installUpdate(kData + "/library/");
    EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll");
    copy(kData + "/staged/Kelvane.dat", s_.keyFolder + "Kelvane.dat");
    installUpdate(kData + "/staged/");
    EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll");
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
    // Each pass reinstalls the update first, restoring what the previous case damaged or removed,
    // so each case damages exactly one thing.
    for (const Case& c : cases) {
        installUpdate(kData + "/staged/");
        c.damage(s_.libraryFolder);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("does not verify"), std::string::npos) << c.name << ": " << err;
    }
}

// The hook runs before each block is read; returning false lets the check go on. Each case shrinks
// the file between blocks, after the check has started, and expects the "changed while it was
// read" line rather than a verdict on the signature.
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
        // Grows the player's library past one block so that the cut can land between later blocks.
        if (c.size) fs::resize_file(library, c.size);
        int calls = 0;
        ombinding::setLibraryCheckHookForTesting([&] {
            if (++calls == c.cutAt) EXPECT_EQ(::truncate(library.c_str(), c.to), 0);
            return false;
        });
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("changed while it was read"), std::string::npos) << c.name << ": " << err;
        // Confirms the hook reached the call that cuts the file, so the cut really happened during
        // the check.
        EXPECT_GE(calls, c.cutAt) << c.name;
    }
}

// A sparse file of 480 MiB is refused on its size alone. The hook is never called, and exactly one
// line is written to stderr.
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
    EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(blocks, 0) << "nothing of it is read";
    EXPECT_NE(err.find("is larger than 128 MiB"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // At the limit it is read (and, unsigned as it is then, passed over for its signature).
    fs::resize_file(library, platform::kMaxSignedFileBytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll");
    const std::string atLimit = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(atLimit.find("carries no valid signature"), std::string::npos) << atLimit;
    // At exactly the limit the file is read. The hook runs kMaxSignedFileBytes / kReadBlockBytes +
    // 1 times, and `blocks` counts only these calls, since the refusal above left it at 0.
    EXPECT_EQ(blocks, int(platform::kMaxSignedFileBytes / platform::kReadBlockBytes) + 1);
}

TEST_F(LibraryChoice, AStopBetweenBlocksEndsTheCheckAtOnce) {
    installUpdate(kData + "/staged/");
    const std::string library = s_.libraryFolder + "Ombrisk.dll";
    fs::resize_file(library, 10 * platform::kReadBlockBytes);
    int blocks = 0;
    // Returning true on the third call asks for a stop. The check must make no further calls and
    // must not treat the stop as a failed signature.
    ombinding::setLibraryCheckHookForTesting([&] { return ++blocks == 3; });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(choose(), s_.installedLibraryFolder + "Ombrisk.dll");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(blocks, 3) << "no block is read after the stop";
    EXPECT_NE(err.find("was not checked ('" + library + "' was not read to its end: a stop came)"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("does not verify"), std::string::npos) << "a stop says nothing of the files: " << err;
}

// A failed check leaves kFailedCheckRecord behind, so an unchanged library is passed over without
// a single block read. Each case makes one change that must force a full read again. These include
// writing back the same modification time, swapping a file in by rename, and damaging the record
// itself.
TEST_F(LibraryChoice, ACheckThatFailedIsNotReadAgainUntilOneOfItsFilesChanges) {
    // Ten blocks whose signature no longer holds: a check reads all of them, none is read when it is
    // passed over at once.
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
    const auto chooseCounting = [&](std::string& err) {
        blocks = 0;
        ::testing::internal::CaptureStderr();
        const std::string chosen = choose();
        err = ::testing::internal::GetCapturedStderr();
        return chosen;
    };
    struct Case {
        const char* name;
        void (*change)(const std::string& folder);
    };
    const Case cases[] = {
        {"the library written to in place", [](const std::string& f) { std::ofstream(f + "Ombrisk.dll", std::ios::app) << 'x'; }},
        {"the library replaced", [](const std::string& f) {
             copy(f + "Ombrisk.dll", f + "other");
             fs::rename(f + "other", f + "Ombrisk.dll");
         }},
        {"the library's times set back as they were", [](const std::string& f) {
             const auto when = fs::last_write_time(f + "Ombrisk.dll");
             fs::last_write_time(f + "Ombrisk.dll", when);
         }},
        {"a new signature", [](const std::string& f) { copy(f + "Ombrisk.dll.sig", f + "sig"); fs::rename(f + "sig", f + "Ombrisk.dll.sig"); }},
        {"the pack replaced", [](const std::string& f) { copy(f + "Kelvane.dat", f + "pack"); fs::rename(f + "pack", f + "Kelvane.dat"); }},
        {"the pack's signature gone", [](const std::string& f) { fs::remove(f + "Kelvane.dat.sig"); }},
        {"the record damaged", [](const std::string& f) { std::ofstream(f + ombinding::kFailedCheckRecord, std::ios::app) << '#'; }},
    };
    for (const Case& c : cases) {
        // Reinstalling replaces the files, which the record must see as a change, so each case
        // starts with a full check.
        plant();
        std::string err;
        EXPECT_EQ(chooseCounting(err), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        EXPECT_GE(blocks, 10) << c.name << ": the first start checks it";
        EXPECT_NE(err.find("carries no valid signature"), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(chooseCounting(err), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        EXPECT_EQ(blocks, 0) << c.name << ": unchanged, it is not read again";
        EXPECT_NE(err.find("does not verify"), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("failed an earlier check and has not changed since"), std::string::npos) << c.name << ": " << err;
        c.change(s_.libraryFolder);
        EXPECT_EQ(chooseCounting(err), s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
        EXPECT_GE(blocks, 10) << c.name << ": changed, it is read and checked again";
        EXPECT_EQ(err.find("earlier check"), std::string::npos) << c.name << ": " << err;
    }
    // A check a stop cut short says nothing of the files: the next start checks them.
    std::string err;
    plant();
    // A stop on the third block leaves no record, so the next start reads all ten blocks again.
    ombinding::setLibraryCheckHookForTesting([&] { return ++blocks == 3; });
    chooseCounting(err);
    EXPECT_NE(err.find("a stop came"), std::string::npos) << err;
    ombinding::setLibraryCheckHookForTesting([&] {
        ++blocks;
        return false;
    });
    chooseCounting(err);
    EXPECT_GE(blocks, 10) << "a stopped check is not kept";
    // A library that verifies is chosen, whatever was kept of the file before it.
    installUpdate(kData + "/staged/");
    EXPECT_EQ(choose(), library);
    // A key of the install's that changed (a package update) may make the same files hold.
    plant();
    chooseCounting(err);
    uint8_t other[ombinding::kUpdateKeyBytes] = {7};
    ombinding::setUpdatePublicKey(other);
    chooseCounting(err);
    EXPECT_GE(blocks, 10) << "another key checks again";
}

// The bytes a choice hands on are the ones read and checked: what becomes of the file during or
// after its check never reaches them.
TEST_F(LibraryChoice, TheChosenImageHoldsTheCheckedBytesWhateverTheFileBecomes) {
    const std::string library = s_.libraryFolder + "Ombrisk.dll";
    // The signed library as it sits in the test data, compared byte for byte with the chosen
    // image.
    const std::vector<uint8_t> signedBytes = [&] {
        std::ifstream in(kData + "/library/Ombrisk.dll", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // Reads the whole image through its own descriptor from offset 0, never through the file's
    // name.
    const auto imageBytes = [](const platform::SealedBytes& image) {
        std::vector<uint8_t> bytes(image.size());
        EXPECT_EQ(::pread(image.fd(), bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        return bytes;
    };
    struct Case {
        const char* name;
        void (*swap)(const std::string& library);
        bool holds;  // the checked bytes are the signed ones
    };
    // A file renamed over the name during the check does not reach the bytes already opened, so
    // the signed bytes are still chosen. Bytes overwritten in place are read into the check and
    // make it fail, and then no image is handed on.
    const Case cases[] = {
        {"another file renamed over it during the check", [](const std::string& l) {
             std::ofstream(l + ".other") << "another library";
             fs::rename(l + ".other", l);
         }, true},
        {"written to in place during the check", [](const std::string& l) {
             const int fd = ::open(l.c_str(), O_WRONLY);
             EXPECT_EQ(::pwrite(fd, "XX", 2, 0), 2);
             ::close(fd);
         }, false},
    };
    for (const Case& c : cases) {
        installUpdate(kData + "/staged/");
        int calls = 0;
        ombinding::setLibraryCheckHookForTesting([&] {
            // The swap happens on the first hook call, before any block has been read.
            if (++calls == 1) c.swap(library);
            return false;
        });
        ::testing::internal::CaptureStderr();
        ombinding::ChosenLibrary chosen = ombinding::chooseLibrary(ombinding::libraryChoiceInputs(s_));
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (!c.holds) {
            EXPECT_EQ(chosen.file, s_.installedLibraryFolder + "Ombrisk.dll") << c.name;
            EXPECT_FALSE(chosen.image.valid()) << c.name;
            EXPECT_NE(err.find("does not verify"), std::string::npos) << c.name << ": " << err;
            continue;
        }
        EXPECT_EQ(chosen.file, library) << c.name;
        ASSERT_TRUE(chosen.image.valid()) << c.name;
        EXPECT_EQ(imageBytes(chosen.image), signedBytes) << c.name;
    }
    // After the check: the file at the name may become anything; the image cannot be changed.
    ombinding::setLibraryCheckHookForTesting({});
    installUpdate(kData + "/staged/");
    ombinding::ChosenLibrary chosen = ombinding::chooseLibrary(ombinding::libraryChoiceInputs(s_));
    ASSERT_TRUE(chosen.image.valid());
    std::ofstream(library, std::ios::trunc) << "another library";
    EXPECT_EQ(imageBytes(chosen.image), signedBytes);
    EXPECT_EQ(::pwrite(chosen.image.fd(), "XX", 2, 0), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_NE(::ftruncate(chosen.image.fd(), 1), 0);
    EXPECT_NE(::ftruncate(chosen.image.fd(), off_t(chosen.image.size()) + 4096), 0);
    EXPECT_EQ(imageBytes(chosen.image), signedBytes);
}

// startLibraryChoice runs the choice on a worker. The test polls libraryChoiceOver every
// millisecond, for up to 120 seconds. takeLibraryChoice hands the result over once, after which
// the choice no longer counts as over.
TEST_F(LibraryChoice, TheChoiceOnItsWorkerIsPolledAndADroppedOneEndsOnItsOwn) {
    installUpdate(kData + "/staged/");
    ombinding::startLibraryChoice(ombinding::libraryChoiceInputs(s_));
    // Bounded generously, ended as soon as the worker is over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!ombinding::libraryChoiceOver() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ombinding::libraryChoiceOver());
    ombinding::ChosenLibrary chosen = ombinding::takeLibraryChoice();
    EXPECT_EQ(chosen.file, s_.libraryFolder + "Ombrisk.dll");
    EXPECT_TRUE(chosen.image.valid());
    EXPECT_FALSE(ombinding::libraryChoiceOver()) << "taken once";
    // Dropped while it reads a large library: it stops between blocks and ends by itself.
    fs::resize_file(s_.libraryFolder + "Ombrisk.dll", 10 * platform::kReadBlockBytes);
    ::testing::internal::CaptureStderr();
    ombinding::startLibraryChoice(ombinding::libraryChoiceInputs(s_));
    // A choice dropped while reading ten blocks never reports itself over. waitForLibraryChoices
    // then blocks until the worker has ended, and its stderr lines are captured and discarded.
    ombinding::dropLibraryChoice();
    EXPECT_FALSE(ombinding::libraryChoiceOver());
    ombinding::waitForLibraryChoices();
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
