// Writes the signed test update data: a library folder's signed packs, update bundles (good,
// damaged, wrongly signed, empty) signed with the test key, the packs the good bundle rebuilds, the
// signed shared channel pack of the built library's harness, and service packs of versions 1 to 3
// for the tests that live through several updates. With --for-game it writes a bundle for an
// installed game instead: one that raises its service pack to a version and carries a library.
//
//   updatebundle <output folder>
//   updatebundle --for-game <installed Kelvane.dat> <library file> <version> <bundle file>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "ToolUsage.h"
#include "tools/updatebundle/BundleWriter.h"

using namespace updatebundle;

namespace {

// The installed library's stand-in: only its bytes matter to staging and backups.
constexpr char kLibrary[] = "the installed library";

std::vector<RebuiltEntry> OldService() {
    return {Entry("Resources/Kelvane.version.txt", VersionText(3, "Service")),
            Entry("Resources/Frames/a.txt", std::string("old a")), Entry("Resources/b.txt", std::string("old b"))};
}
std::vector<RebuiltEntry> ServicePatch() {
    return {Entry("Resources/Kelvane.version.txt", VersionText(4, "Service")),
            Entry("Resources/Frames/a.txt", std::string("new a")), Entry("Resources/c.txt", std::string("new c"))};
}
std::vector<RebuiltEntry> OldChannel() {
    return {Entry("Resources/Channel.version.txt", VersionText(2, "Channel")),
            Entry("Resources/Channel.txt", std::string("channel"))};
}
std::vector<RebuiltEntry> ChannelPatch() { return {Entry("Resources/Channel.version.txt", VersionText(3, "Channel"))}; }

// The harness's shared channel pack: one settings list, as the library writes it (tabs, CR LF).
Bytes HarnessChannelPack() {
    const std::string list =
        "CNameValuePairList\r\n{\r\n\tName Value Pair List=Array\r\n\t{\r\n\t\tItem Count=2\r\n"
        "\t\tName Value Pair=CNameValuePair\r\n\t\t{\r\n\t\t\tName=Speed\r\n\t\t\tValue=2\r\n\t\t}\r\n"
        "\t\tName Value Pair=CNameValuePair\r\n\t\t{\r\n\t\t\tName=Depth\r\n\t\t\tValue=20\r\n\t\t}\r\n"
        "\t}\r\n}\r\n";
    return Pack({Entry("Resources/Channel.nameval.txt", list)});
}

bool Put(const std::string& path, const Bytes& bytes) {
    if (WriteBytes(path, bytes)) return true;
    std::fprintf(stderr, "updatebundle: cannot write %s\n", path.c_str());
    return false;
}

bool PutSigned(const std::string& path, const Bytes& bytes) {
    return Put(path, bytes) && Put(path + ".sig", Sign(TestSeed(), bytes));
}

// Stages the good bundle as the library does, in a scratch library folder, and keeps what it left in
// "Update/": the binding's installation tests take that folder as the library hands it over.
bool StageAsTheLibraryDoes(const std::string& out, const Bytes& servicePatch, const Bytes& channelPatch) {
    const std::string run = out + "/stage-run";
    ::mkdir(run.c_str(), 0755);
    if (::chdir(run.c_str()) != 0) return false;
    staging::ClearFolder("Update");
    staging::ClearFolder("Backup");
    for (const char* name : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig", "Ombrisk.dll",
                             "Ombrisk.dll.sig"})
        if (!staging::CopyFile(out + "/library/" + name, name)) return false;
    if (!staging::CopyFile(out + "/bundles/Update.red", "Update/Update.red")) return false;
    uint8_t key[32];
    PublicKey(TestSeed(), key);
    updatesig::SetPublicKeyForTesting(key);
    if (!StageUpdateBundle(nullptr)) return false;
    ::mkdir((out + "/staged").c_str(), 0755);
    for (const char* name : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig"})
        if (!staging::CopyFile(std::string("Update/") + name, out + "/staged/" + name)) return false;
    // The staging deletes its patches once unpacked; an earlier library left them beside the staged
    // files, and the install still clears them: the staged set carries them as such a library did.
    return Put(out + "/staged/Kelvane.red", servicePatch) && Put(out + "/staged/Channel.red", channelPatch);
}

// The service packs a library folder goes through in the update tests that live on after an
// update, each holding just its version record; the tests sign them.
bool PutServiceVersions(const std::string& out) {
    ::mkdir((out + "/life").c_str(), 0755);
    for (int32_t version = 1; version <= 3; ++version) {
        const std::string info = "Service version " + std::to_string(version);
        const Bytes pack = Pack({Entry("Resources/Kelvane.version.txt", VersionText(version, info.c_str()))});
        if (!Put(out + "/life/Kelvane.v" + std::to_string(version) + ".dat", pack)) return false;
    }
    return true;
}

// A bundle signed with the test key whose service patch raises the installed service pack to
// `version` and carries `library`, signed for the pack it rebuilds and for the library. The key an
// install checks it with is written beside it, as UpdateKey.txt.
int BundleForGame(const std::string& installed, const std::string& library, const std::string& version,
                  const std::string& bundle) {
    std::vector<RebuiltEntry> old;
    Bytes libraryBytes;
    if (!ReadPackEntries(installed, old) || !staging::ReadFile(library, libraryBytes)) {
        std::fprintf(stderr, "updatebundle: cannot read %s or %s\n", installed.c_str(), library.c_str());
        return 1;
    }
    const int32_t number = std::atoi(version.c_str());
    const std::string info = "Service version " + version;
    const std::vector<RebuiltEntry> patch = {Entry("Resources/Kelvane.version.txt", VersionText(number, info.c_str())),
                                             Entry("Ombrisk.dll", libraryBytes)};
    const Seed seed = TestSeed();
    const Bytes rebuilt = ExpectedRebuild(old, patch);
    const Bytes signedBundle =
        SignBundle(seed, Pack({Entry("Kelvane.upd", Pack(patch)), Entry("Kelvane.dat.sig", Sign(seed, rebuilt)),
                               Entry("Ombrisk.dll.sig", Sign(seed, libraryBytes))}));
    const std::string key = PublicKeyHex(seed) + "\n";
    const size_t slash = bundle.rfind('/');
    const std::string keyFile = (slash == std::string::npos ? std::string() : bundle.substr(0, slash + 1)) + "UpdateKey.txt";
    return Put(bundle, signedBundle) && Put(keyFile, Bytes(key.begin(), key.end())) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: updatebundle <output folder>\n"
                                   "       updatebundle --for-game <installed Kelvane.dat> <library> <version> <bundle>\n";
    const bool forGame = argc > 1 && std::string(argv[1]) == "--for-game";
    if (const int status = toolusage::answer(argc, argv, forGame ? 2 : 1, kUsage); status >= 0) return status;
    if (forGame && argc == 6) return BundleForGame(argv[2], argv[3], argv[4], argv[5]);
    if (forGame || argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string out = argv[1];
    for (const char* sub : {"", "/library", "/bundles", "/expected", "/harness"}) ::mkdir((out + sub).c_str(), 0755);
    const Seed seed = TestSeed();
    const std::string key = PublicKeyHex(seed) + "\n";

    const Bytes service = Pack(OldService());
    const Bytes channel = Pack(OldChannel());
    const Bytes servicePatch = Pack(ServicePatch());
    const Bytes channelPatch = Pack(ChannelPatch());
    const Bytes rebuiltService = ExpectedRebuild(OldService(), ServicePatch());
    const Bytes rebuiltChannel = ExpectedRebuild(OldChannel(), ChannelPatch());
    // What a patch meant for another version of the service pack rebuilds into.
    std::vector<RebuiltEntry> otherOld = OldService();
    otherOld.push_back(Entry("Resources/d.txt", std::string("only elsewhere")));
    const Bytes otherRebuild = ExpectedRebuild(otherOld, ServicePatch());

    const std::vector<RebuiltEntry> good = {
        Entry("Kelvane.upd", servicePatch), Entry("Channel.upd", channelPatch),
        Entry("Kelvane.dat.sig", Sign(seed, rebuiltService)), Entry("Channel.dat.sig", Sign(seed, rebuiltChannel))};
    const Bytes goodBundle = SignBundle(seed, Pack(good));
    Bytes flipped = goodBundle;
    flipped[flipped.size() / 2] ^= 0x01;
    const Bytes truncated(goodBundle.begin(), goodBundle.begin() + static_cast<std::ptrdiff_t>(goodBundle.size() / 2));
    const std::vector<RebuiltEntry> unsignedResult = {Entry("Kelvane.upd", servicePatch),
                                                      Entry("Channel.upd", channelPatch),
                                                      Entry("Kelvane.dat.sig", Sign(seed, rebuiltService))};
    const std::vector<RebuiltEntry> wrongResult = {Entry("Kelvane.upd", servicePatch),
                                                   Entry("Kelvane.dat.sig", Sign(seed, otherRebuild))};
    const std::vector<RebuiltEntry> noPatch = {Entry("Readme.txt", std::string("nothing to update"))};

    const bool ok = Put(out + "/UpdateKey.txt", Bytes(key.begin(), key.end())) &&
                    PutSigned(out + "/library/Kelvane.dat", service) &&
                    PutSigned(out + "/library/Channel.dat", channel) &&
                    PutSigned(out + "/library/Ombrisk.dll", Bytes(kLibrary, kLibrary + sizeof kLibrary - 1)) &&
                    Put(out + "/bundles/Update.red", goodBundle) &&
                    Put(out + "/bundles/BadSignature.red", flipped) &&
                    Put(out + "/bundles/WrongKey.red", SignBundle(StrangerSeed(), Pack(good))) &&
                    Put(out + "/bundles/Truncated.red", truncated) &&
                    Put(out + "/bundles/Unsigned.red", Pack(good)) &&
                    Put(out + "/bundles/UnsignedResult.red", SignBundle(seed, Pack(unsignedResult))) &&
                    Put(out + "/bundles/WrongResult.red", SignBundle(seed, Pack(wrongResult))) &&
                    Put(out + "/bundles/NoPatch.red", SignBundle(seed, Pack(noPatch))) &&
                    Put(out + "/expected/Kelvane.dat", rebuiltService) &&
                    Put(out + "/expected/Channel.dat", rebuiltChannel) &&
                    PutSigned(out + "/harness/Channel.dat", HarnessChannelPack());
    if (!ok || !PutServiceVersions(out)) return 1;
    if (!StageAsTheLibraryDoes(out, servicePatch, channelPatch)) {
        std::fprintf(stderr, "updatebundle: the library did not stage the good bundle\n");
        return 1;
    }
    return 0;
}
