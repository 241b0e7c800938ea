// Staging a downloaded update bundle: only a bundle signed with the trusted key, whose rebuilt
// packs are the ones it was signed for, is staged; anything else leaves "Update/" empty and the
// installed files as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <filesystem>

#include "UpdateRig.h"
#include "storefront/core/memory/CNamedList.h"
#include "storefront/forms/actions/CompositeActions.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CatalogueRecords.h"
#include "storefront/object/CActiveIds.h"
#include "storefront/core/pack/ZipFormat.h"
#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/frontend/update/DownloadedPack.h"
#include "storefront/frontend/update/PackRebuild.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/CObjectFileStream.h"
#include "tests/PlantedCases.h"
#include "tools/updatebundle/BundleWriter.h"

namespace {

using UpdateBundle = UpdateTest;
using updatebundle::Bytes;

// The current version records, as the running library holds them, for as long as it lives.
class CurrentVersions : public CNamedList {
public:
    CurrentVersions(int32_t service, int32_t channel) {
        Add("Kelvane", service);
        Add("Channel", channel);
        CActiveIds::SetVersionList(this);
    }
    ~CurrentVersions() override {
        CActiveIds::SetVersionList(nullptr);
        for (CAssetVersionInfo* record : m_records) delete record;
    }
    const char* GetItemName(uint32_t i) const override { return m_names[i].c_str(); }
    void GetItemNameString(CRefString& out, uint32_t i) const override { out = m_names[i].c_str(); }
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override {
        return FindIndexByName(name.c_str(), hint);
    }
    int32_t FindIndexByName(const char* name, int32_t) const override {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return static_cast<int32_t>(i);
        return -1;
    }
    bool HasObjects() const override { return true; }
    CObject* GetObject(uint32_t i) override { return m_records[i]; }
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_names.size()); }

private:
    void Add(const char* name, int32_t version) {
        CObjectFileStream stream;
        auto* record = new CAssetVersionInfo;
        if (stream.Attach(updatebundle::VersionText(version, name), CObjectFileStream::kRead, true))
            (void)record->ReadFromStream(stream);
        m_names.emplace_back(name);
        m_records.push_back(record);
    }
    std::vector<std::string> m_names;
    std::vector<CAssetVersionInfo*> m_records;
};

// The installed packs of the generated library folder, with version records of the given numbers
// (the rest as generated; the good bundle's patches replace the records, so they rebuild the same).
void PutInstalledVersions(int32_t service, int32_t channel) {
    using updatebundle::Entry;
    using updatebundle::VersionText;
    UpdateTest::WriteBytes("Kelvane.dat", updatebundle::Pack({Entry("Resources/Kelvane.version.txt",
                                                                    VersionText(service, "Service")),
                                                              Entry("Resources/Frames/a.txt", std::string("old a")),
                                                              Entry("Resources/b.txt", std::string("old b"))}));
    UpdateTest::WriteBytes("Channel.dat", updatebundle::Pack({Entry("Resources/Channel.version.txt",
                                                                    VersionText(channel, "Channel")),
                                                              Entry("Resources/Channel.txt", std::string("channel"))}));
}

// The good bundle rebuilds the service pack at version 4 and the channel pack at version 3. It is
// installed only when that is newer than the installed packs and puts nothing back to an older
// version; otherwise nothing is staged and the page says there is no update. The installed packs'
// records count, not the current ones (a loose record beside the pack stays at the first version
// after every update, so a bundle replayed over a newer installation would pass for newer).
TEST_F(UpdateBundle, OnlyABundleNewerThanTheInstalledPacksIsStaged) {
    const std::string text =
        "CFormActionProcessUpdateFile\r\n{\r\n\tNo Update Required Action=CCountingTestAction\r\n\t{\r\n"
        "\t\tLabel=no update\r\n\t}\r\n}\r\n";
    CObjectFileStream stream;
    ASSERT_TRUE(stream.Attach(text, CObjectFileStream::kRead, true));
    CFormActionProcessUpdateFile process;
    ASSERT_TRUE(process.ReadFromStream(stream));
    const struct {
        const char* name;
        int32_t service;
        int32_t channel;
        bool staged;
    } cases[] = {
        {"both newer", 3, 2, true},
        {"the channel alone newer", 4, 2, true},
        {"the same versions", 4, 3, false},
        {"an older bundle replayed", 5, 4, false},
        {"newer service, older channel", 3, 4, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        PutInstalledVersions(c.service, c.channel);
        const std::vector<uint8_t> service = ReadBytes("Kelvane.dat");
        const std::vector<uint8_t> channel = ReadBytes("Channel.dat");
        PutBundle("Update.red");
        CurrentVersions current(1, 1);
        CCountingTestAction::Counts().clear();
        GetKelvaneState().SetUpdateRequired(false);
        EXPECT_TRUE(process.Execute()) << c.name;
        FinishStaging();
        EXPECT_EQ(GetKelvaneState().IsUpdateRequired(), c.staged) << c.name;
        EXPECT_EQ(CCountingTestAction::Counts()["no update"], c.staged ? 0 : 1) << c.name;
        if (!c.staged) {
            EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
            EXPECT_EQ(FilesIn("Backup"), std::vector<std::string>{}) << c.name;
        }
        EXPECT_EQ(ReadBytes("Kelvane.dat"), service) << c.name;
        EXPECT_EQ(ReadBytes("Channel.dat"), channel) << c.name;
    }
}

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
        // Only the signed files wait for the install: no patch of the bundle is left beside them.
        for (const std::string& file : FilesIn("Update"))
            EXPECT_EQ(file.find(".red"), std::string::npos) << c.bundle << ": " << file;
        EXPECT_TRUE(SameBytes("Backup/Kelvane.dat", "Kelvane.dat")) << c.bundle;
        EXPECT_TRUE(SameBytes("Backup/Channel.dat.sig", "Channel.dat.sig")) << c.bundle;
    }
}

// The staging runs beside the frames: the action answers that it started, and its outcome comes
// once the staging is over.
TEST_F(UpdateBundle, TheActionSetsTheUpdateFlagOrRunsItsNoUpdateOrFailureAction) {
    const std::string text =
        "CFormActionProcessUpdateFile\r\n{\r\n\tNo Update Required Action=CCountingTestAction\r\n\t{\r\n"
        "\t\tLabel=no update\r\n\t}\r\n\tUpdate Failed Action=CCountingTestAction\r\n\t{\r\n"
        "\t\tLabel=failed\r\n\t}\r\n}\r\n";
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
        EXPECT_TRUE(process.Execute()) << c.bundle;
        FinishStaging();
        EXPECT_EQ(CCountingTestAction::Counts()["failed"], c.answer ? 0 : 1) << c.bundle;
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

// A step that cannot complete leaves the installed files whole and nothing half-staged, and says
// why it could not write. The blocker is a folder holding a file a running transfer keeps locked,
// which no clean-up may take away.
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
        const std::string held = std::string(c.blocker) + "/held.part";
        WriteBytes(held, Bytes(3, 'h'));
        const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0) << c.name;
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0) << c.name;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(StageUpdateBundle(nullptr)) << c.name;
        const std::string said = ::testing::internal::GetCapturedStderr();
        ::close(holder);
        EXPECT_NE(said.find(std::string("'") + c.blocker + "' cannot be written"), std::string::npos)
            << c.name << ": " << said;
        for (const char* name : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig"})
            EXPECT_TRUE(SameBytes(name, Data(std::string("library/") + name))) << c.name << ": " << name;
        EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(GetKelvaneState().IsUpdateRequired()) << c.name;
    }
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Backup");
}

// A folder left at a name the staging writes (a crash, or planted): an empty one is cleared as a
// partial file's name is and the bundle is staged; one with anything in it may hold the player's
// files, so it stays as it is (nothing followed through a link inside it), the bundle is not
// staged, and a line names the folder.
TEST_F(UpdateBundle, AFolderAtANameTheStagingWritesIsClearedOnlyWhenEmpty) {
    const Bytes outside(6, 'o');
    for (const bool empty : {true, false}) {
        for (const char* name :
             {"Update/Kelvane.red", "Update/Channel.red", "Update/Kelvane.dat", "Update/Channel.dat.sig"}) {
            SCOPED_TRACE(testing::Message() << name << (empty ? ": empty" : ": with files in it"));
            std::filesystem::remove_all("Update");
            std::filesystem::remove_all("Backup");
            std::filesystem::remove_all("Outside");
            WriteBytes("Outside/keep.txt", outside);
            PutLibrary();
            PutBundle("Update.red");
            std::filesystem::create_directories(name);
            if (!empty) {
                WriteBytes(std::string(name) + "/inner.txt", Bytes(2, 'i'));
                std::filesystem::create_directory_symlink(std::filesystem::absolute("Outside"),
                                                          std::string(name) + "/out");
            }
            ::testing::internal::CaptureStderr();
            const bool staged = StageUpdateBundle(nullptr);
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(ReadBytes("Outside/keep.txt"), outside);
            if (empty) {
                EXPECT_TRUE(staged);
                EXPECT_TRUE(SameBytes("Update/Kelvane.dat", Data("expected/Kelvane.dat")));
                EXPECT_TRUE(SameBytes("Update/Channel.dat", Data("expected/Channel.dat")));
            } else {
                EXPECT_FALSE(staged);
                EXPECT_EQ(ReadBytes(std::string(name) + "/inner.txt"), Bytes(2, 'i'));
                EXPECT_TRUE(std::filesystem::is_symlink(std::string(name) + "/out"));
                EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
                EXPECT_NE(said.find(name), std::string::npos) << said;
                for (const char* installed : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig"})
                    EXPECT_TRUE(SameBytes(installed, Data(std::string("library/") + installed))) << installed;
            }
        }
    }
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Backup");
    std::filesystem::remove_all("Outside");
}


// A pack whose `count` directory entries all name the one stored record of `size` bytes.
Bytes SharedRecord(size_t size, uint32_t count) {
    const Bytes one = updatebundle::Pack({updatebundle::Entry("Resources/a0000.txt", Bytes(size, 'r'))});
    const size_t endAt = one.size() - 22;
    const uint32_t directoryAt = packfmt::Get32(&one[endAt + 16]);
    const Bytes central(one.begin() + directoryAt, one.begin() + static_cast<std::ptrdiff_t>(endAt));
    Bytes pack(one.begin(), one.begin() + directoryAt);
    for (uint32_t i = 0; i < count; ++i) {
        Bytes copy = central;
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04u", i);
        std::copy(digits, digits + 4, copy.begin() + 46 + 11);
        pack.insert(pack.end(), copy.begin(), copy.end());
    }
    Bytes end(one.begin() + static_cast<std::ptrdiff_t>(endAt), one.end());
    packfmt::Put16(&end[8], count);
    packfmt::Put16(&end[10], count);
    packfmt::Put32(&end[12], static_cast<uint32_t>(pack.size() - directoryAt));
    pack.insert(pack.end(), end.begin(), end.end());
    return pack;
}

Bytes Signed(const Bytes& pack) { return updatebundle::SignBundle(updatebundle::TestSeed(), pack); }

Bytes WithPatch(const Bytes& patch) { return updatebundle::Pack({updatebundle::Entry("Kelvane.upd", patch)}); }

// Bundles signed with the trusted key are still data from outside: ones whose entries are
// compressed, share their stored bytes or unpack to more than an update may hold are refused with
// a message, and the game goes on with its installed files.
TEST_F(UpdateBundle, SignedBundlesThatPacksMustNotBeAreRefusedSoftly) {
    const Bytes patch = updatebundle::Pack({updatebundle::Entry("Resources/b.txt", std::string("new b"))});
    const size_t mebibyte = 1u << 20;
    const uint32_t pastTheLimit = static_cast<uint32_t>(downloadedpack::kMaxUnpackedBytes / mebibyte) + 4;
    const struct {
        const char* name;
        Bytes bundle;
    } cases[] = {
        {"a deflated entry in the bundle", Signed(UpdateTest::MarkedDeflated(WithPatch(patch)))},
        {"a deflated entry in a patch", Signed(WithPatch(UpdateTest::MarkedDeflated(patch)))},
        {"two bundle entries sharing one record", Signed(SharedRecord(64, 2))},
        {"bundle entries unpacking past the limit", Signed(SharedRecord(mebibyte, pastTheLimit))},
        {"patch entries unpacking past the limit", Signed(WithPatch(SharedRecord(mebibyte, pastTheLimit)))},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        WriteBytes("Update/Update.red", c.bundle);
        bool nothingToDo = true;
        testing::internal::CaptureStderr();
        const bool staged = StageUpdateBundle(&nothingToDo);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(staged) << c.name;
        EXPECT_FALSE(nothingToDo) << c.name;
        EXPECT_NE(said.find("refused"), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(FilesIn("Backup"), std::vector<std::string>{}) << c.name;
        for (const char* name : {"Kelvane.dat", "Channel.dat"})
            EXPECT_TRUE(SameBytes(name, Data(std::string("library/") + name))) << c.name << ": " << name;
    }
}

// An honest bundle of the same shapes, stored and within the limit, still stages.
TEST_F(UpdateBundle, ADownloadedPackWithinTheRulesPassesItsCheck) {
    const Bytes patch = updatebundle::Pack({updatebundle::Entry("Resources/b.txt", std::string("new b")),
                                            updatebundle::Entry("Resources/c.txt", Bytes(3000, 'c'))});
    uint64_t unpacked = 0;
    std::string why;
    EXPECT_TRUE(downloadedpack::Check(patch, unpacked, why)) << why;
    EXPECT_EQ(unpacked, 3005u);
    EXPECT_TRUE(downloadedpack::Check(WithPatch(patch), unpacked, why)) << why;
    EXPECT_EQ(unpacked, 3005u + patch.size());
}

// A form that branches on the action's answer, as forms did before the outcome actions: an If
// whose Else shows the failure. It shows the failure after a refused or cut bundle, and goes on
// after a staged one or one that brings nothing new.
TEST_F(UpdateBundle, AFormThatBranchesOnTheAnswerShowsTheFailure) {
    const std::string text =
        "CIfFormAction\r\n{\r\n\tIf=CFormActionProcessUpdateFile\r\n\t{\r\n"
        "\t\tNo Update Required Action=CCountingTestAction\r\n\t\t{\r\n\t\t\tLabel=no update\r\n\t\t}\r\n\t}\r\n"
        "\tThen=CCountingTestAction\r\n\t{\r\n\t\tLabel=then\r\n\t}\r\n"
        "\tElse=CCountingTestAction\r\n\t{\r\n\t\tLabel=failure shown\r\n\t}\r\n}\r\n";
    CObjectFileStream stream;
    ASSERT_TRUE(stream.Attach(text, CObjectFileStream::kRead, true));
    CIfFormAction form;
    ASSERT_TRUE(form.ReadFromStream(stream));
    const struct {
        const char* bundle;
        bool staged;
        bool failureShown;
    } cases[] = {
        {"Update.red", true, false},      {"BadSignature.red", false, true}, {"WrongKey.red", false, true},
        {"Truncated.red", false, true},   {"Unsigned.red", false, true},     {"WrongResult.red", false, true},
        {"NoPatch.red", false, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        PutBundle(c.bundle);
        CCountingTestAction::Counts().clear();
        GetKelvaneState().SetUpdateRequired(false);
        form.Execute();
        EXPECT_FALSE(IsStagingRunning()) << c.bundle << ": the answer is the staging's own";
        EXPECT_EQ(GetKelvaneState().IsUpdateRequired(), c.staged) << c.bundle;
        EXPECT_EQ(CCountingTestAction::Counts()["failure shown"], c.failureShown ? 1 : 0) << c.bundle;
        EXPECT_EQ(CCountingTestAction::Counts()["then"], c.failureShown ? 0 : 1) << c.bundle;
    }
}

// The limit is on what the player stores, each file counted once: a library past half the limit,
// carried in a patch inside the bundle, is staged (the patch is only the way it travels).
TEST_F(UpdateBundle, ALibraryPastHalfTheLimitIsStagedItsPatchCountedOnce) {
    using updatebundle::Entry;
    const updatebundle::Seed seed = updatebundle::TestSeed();
    PutLibrary();
    PutInstalledVersions(1, 1);
    std::vector<RebuiltEntry> old;
    ASSERT_TRUE(ReadPackEntries("Kelvane.dat", old));
    Bytes library(static_cast<size_t>(downloadedpack::kMaxUnpackedBytes / 2 + (6u << 20)), 'L');
    library[library.size() / 3] = 'x';
    const std::vector<RebuiltEntry> patch = {Entry("Resources/Kelvane.version.txt", updatebundle::VersionText(2, "v2")),
                                             Entry("Ombrisk.dll", library)};
    const Bytes rebuilt = updatebundle::ExpectedRebuild(old, patch);
    WriteBytes("Update/Update.red",
               updatebundle::SignBundle(seed, updatebundle::Pack({Entry("Kelvane.upd", updatebundle::Pack(patch)),
                                                                  Entry("Kelvane.dat.sig", updatebundle::Sign(seed, rebuilt)),
                                                                  Entry("Ombrisk.dll.sig", updatebundle::Sign(seed, library))})));
    CurrentVersions current(1, 1);
    bool nothingToDo = true;
    bool refused = true;
    EXPECT_TRUE(StageUpdateBundle(&nothingToDo, nullptr, &refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ(ReadBytes("Update/Ombrisk.dll"), library);
    EXPECT_TRUE(updatesig::VerifyFile("Update/Ombrisk.dll"));
}

// A bundle that did not arrive whole is the transfer's fault, which a later fetch may mend: it is
// never refused for its signature. Each case says its own cause on one line, and says it once.
TEST_F(UpdateBundle, EachBundleNotStagedSaysItsOwnCauseOnce) {
    using updatebundle::Entry;
    const Bytes good = ReadBytes(Data("bundles/Update.red"));
    Bytes flipped = good;
    flipped[flipped.size() / 2] ^= 0x01;
    const struct {
        const char* name;
        Bytes bundle;
        bool refused;
        const char* said;
    } cases[] = {
        {"cut short in its body", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
         false, "ends before its signature"},
        {"cut short in its signature", Bytes(good.begin(), good.end() - 10), false, "ends before its signature"},
        {"a plain pack", updatebundle::Pack({Entry("Kelvane.upd", std::string("x"))}), true,
         "carries no signature"},
        {"a byte changed", flipped, true, "signature does not hold"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        PutLibrary();
        WriteBytes("Update/Update.red", c.bundle);
        bool refused = !c.refused;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(StageUpdateBundle(nullptr, nullptr, &refused)) << c.name;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(refused, c.refused) << c.name;
        const size_t at = said.find(c.said);
        EXPECT_NE(at, std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(said.find(c.said, at + 1), std::string::npos) << c.name << ": said twice: " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        if (!c.refused) EXPECT_EQ(said.find("signature does not hold"), std::string::npos) << c.name;
        EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
    }
}

}  // namespace
