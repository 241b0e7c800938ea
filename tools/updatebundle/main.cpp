// Writes the signed test update data: a library folder's signed packs, update bundles (good,
// damaged, wrongly signed, empty) signed with the test key, the packs the good bundle rebuilds, and
// the signed shared channel pack of the built library's harness.
//
//   updatebundle <output folder>
//   updatebundle --library-update <installed Kelvane.dat> <library> <version> <output folder>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/UpdateSignature.h"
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
bool StageAsTheLibraryDoes(const std::string& out) {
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
    for (const char* name : {"Kelvane.dat", "Kelvane.dat.sig", "Channel.dat", "Channel.dat.sig", "Kelvane.red",
                             "Channel.red"})
        if (!staging::CopyFile(std::string("Update/") + name, out + "/staged/" + name)) return false;
    return true;
}

// A signed update that carries a library: the service pack's version raised to `version` over the
// installed pack `installedPack`, and `library` as the new library, each signed with the test key.
// Writes <out>/Update.red and the key an install checks it with, <out>/UpdateKey.txt.
int WriteLibraryUpdate(const std::string& installedPack, const std::string& libraryPath, int32_t version,
                       const std::string& out) {
    std::vector<RebuiltEntry> installed;
    if (!ReadPackEntries(installedPack, installed)) {
        std::fprintf(stderr, "updatebundle: cannot read the pack %s\n", installedPack.c_str());
        return 1;
    }
    std::vector<uint8_t> library;
    if (!staging::ReadFile(libraryPath, library)) {
        std::fprintf(stderr, "updatebundle: cannot read the library %s\n", libraryPath.c_str());
        return 1;
    }
    const Seed seed = TestSeed();
    const std::vector<RebuiltEntry> patch = {
        Entry("Resources/Kelvane.version.txt", VersionText(version, "Kelvane service data, updated")),
        Entry("Ombrisk.dll", library)};
    const std::vector<RebuiltEntry> bundle = {Entry("Kelvane.upd", Pack(patch)),
                                              Entry("Kelvane.dat.sig", Sign(seed, ExpectedRebuild(installed, patch))),
                                              Entry("Ombrisk.dll.sig", Sign(seed, library))};
    const std::string key = PublicKeyHex(seed) + "\n";
    ::mkdir(out.c_str(), 0755);
    return Put(out + "/Update.red", SignBundle(seed, Pack(bundle))) &&
                   Put(out + "/UpdateKey.txt", Bytes(key.begin(), key.end()))
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--library-update")
        return WriteLibraryUpdate(argv[2], argv[3], static_cast<int32_t>(std::atoi(argv[4])), argv[5]);
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: updatebundle <output folder>\n"
                     "       updatebundle --library-update <installed Kelvane.dat> <library> <version> <output folder>\n");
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
    if (!ok) return 1;
    if (!StageAsTheLibraryDoes(out)) {
        std::fprintf(stderr, "updatebundle: the library did not stage the good bundle\n");
        return 1;
    }
    return 0;
}
