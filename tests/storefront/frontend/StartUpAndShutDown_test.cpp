// What start-up makes sure of and shut-down lets go of: the channel's signed pack copied from its
// shared folder, and the active identifiers read again from the version list handed over last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "storefront/core/files/DataRoot.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/SetupValues.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/CActiveIds.h"
#include "storefront/object/CResourceListRegistry.h"
#include "tools/updatebundle/BundleWriter.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch library folder that is both the data root and the current folder, as during an export.
class LibraryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = DataRoot();
        previousFolder_ = fs::current_path();
        char pattern[] = "/tmp/startup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        fs::current_path(folder_);
        DataRoot() = ".";
    }
    void TearDown() override {
        fs::current_path(previousFolder_);
        DataRoot() = previousRoot_;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // The shared folder of a channel under the default program-files folder of this data root.
    fs::path SharedChannelPack(uint32_t channel) const {
        std::string folder = GetChannelFolder(channel).c_str();
        for (char& c : folder)
            if (c == '\\') c = '/';
        return fs::path(folder) / "Channel.dat";
    }

    CRefString previousRoot_;
    fs::path previousFolder_;
    fs::path folder_;
};

TEST_F(LibraryFolder, OnlyASignedSharedChannelPackIsCopiedAndOnlyWhenTheLibraryHasNone) {
    using updatebundle::Bytes;
    uint8_t key[32];
    updatebundle::PublicKey(updatebundle::TestSeed(), key);
    updatesig::SetPublicKeyForTesting(key);
    auto sign = [](const std::string& text, const updatebundle::Seed& seed) {
        const Bytes s = updatebundle::Sign(seed, Bytes(text.begin(), text.end()));
        return std::string(s.begin(), s.end());
    };
    const std::string goodSignature = sign("shared pack", updatebundle::TestSeed());
    CKelvaneState& s = GetKelvaneState();
    const struct {
        const char* name;
        const char* own;        // null: no "Channel.dat" in the library folder
        const char* shared;     // null: none in the channel's shared folder
        std::string signature;  // of the shared pack; empty: none beside it
        const char* after;      // null: still none afterwards
    } cases[] = {
        {"missing, a signed shared pack is copied", nullptr, "shared pack", goodSignature, "shared pack"},
        {"missing, an unsigned shared pack is not", nullptr, "shared pack", "", nullptr},
        {"missing, a changed shared pack is not", nullptr, "shared pack!", goodSignature, nullptr},
        {"missing, a pack signed by another key is not", nullptr, "shared pack",
         sign("shared pack", updatebundle::StrangerSeed()), nullptr},
        {"missing, a cut signature is not", nullptr, "shared pack", goodSignature.substr(0, 63), nullptr},
        {"present, kept", "own pack", "shared pack", goodSignature, "own pack"},
        {"missing with no shared copy", nullptr, nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder_ / "Program Files");
        fs::remove(folder_ / "Channel.dat");
        fs::remove(folder_ / "Channel.dat.sig");
        s.SetApplication(5, "Game", 1.0f, 41, 41);
        if (c.own) WriteAll(folder_ / "Channel.dat", c.own);
        if (c.shared) WriteAll(SharedChannelPack(41), c.shared);
        if (!c.signature.empty()) WriteAll(SharedChannelPack(41).string() + ".sig", c.signature);
        // Another channel's pack is never taken, signed or not.
        WriteAll(SharedChannelPack(40), "shared pack");
        WriteAll(SharedChannelPack(40).string() + ".sig", goodSignature);
        EnsureChannelDataFile();
        if (c.after) {
            EXPECT_EQ(ReadAll(folder_ / "Channel.dat"), c.after) << c.name;
        } else {
            EXPECT_FALSE(fs::exists(folder_ / "Channel.dat")) << c.name;
        }
        // The copied pack keeps its signature beside it, for the shared update's later checks.
        EXPECT_EQ(fs::exists(folder_ / "Channel.dat.sig"), c.after && !c.own) << c.name;
        if (c.after && !c.own) EXPECT_TRUE(updatesig::VerifyFile("Channel.dat")) << c.name;
    }
    s.SetApplication(-1, "", 0.0f, 0, 0);
    updatesig::SetPublicKeyForTesting(nullptr);
}

TEST(ActiveIdsAtStartUp, NumbersFollowTheVersionListHandedOverLast) {
    const CRefString previous = DataRoot();
    DataRoot() = (std::string(PELMO_TEST_INPUTS) + "/catalogue_root").c_str();
    MakeCatalogueLists();
    GetResourceListRegistry().RelocateAll();

    CActiveIds::SetVersionList(&GetAssetVersionFiles());
    EXPECT_EQ(CActiveIds::Instance().GetKelvaneId(), 12u);
    EXPECT_EQ(CActiveIds::Instance().GetChannelId(), 17u);
    // Shut-down: the records are freed and no list is in force until the next start-up.
    CActiveIds::SetVersionList(nullptr);
    GetResourceListRegistry().ReleaseAll();
    EXPECT_EQ(CActiveIds::Instance().GetKelvaneId(), 0u);
    EXPECT_STREQ(CActiveIds::Instance().GetChannelIdText().c_str(), "0");
    // The next start-up hands the list over again: the records are read afresh, not the freed ones.
    CActiveIds::SetVersionList(&GetAssetVersionFiles());
    EXPECT_EQ(CActiveIds::Instance().GetKelvaneId(), 12u);
    EXPECT_STREQ(CActiveIds::Instance().GetChannelIdText().c_str(), "17");

    CActiveIds::SetVersionList(nullptr);
    GetResourceListRegistry().ReleaseAll();
    DataRoot() = previous;
    GetResourceListRegistry().RelocateAll();
}

}  // namespace
