// A library update past its signature check, on arbitrary bytes: the harness signs with a test key
// of its own, so the staging of a downloaded bundle (patch packs merged with the installed packs,
// the library taken out, every staged file checked against a signature the bundle carries, the
// current files backed up) and the binding's installation of what was staged both run on data
// the fuzzer shapes. Files installed (under the names the library stages, or any other staged
// with a signature that holds) must be the very bytes staged.
//
// The first byte picks the form of the rest. Odd: the rest is the pack inside the bundle, signed
// as it stands. Even: the rest is records separated by 0xFF bytes, each a kind byte, a name up to
// a 0 byte and the data: kinds 0-2 are files of the Kelvane, Application and Channel patches,
// 3-5 files of the installed Kelvane.dat, Application.dat and Channel.dat, 6 an entry of the
// bundle itself, 7 a file staged beside the others (signed); the patches, the signatures of the
// rebuilt packs and of the library, and the bundle are then made and signed as the distributor's
// tool makes them.
#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/StagedInstall.h"
#include "lib/UpdateInstall.h"
#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/PackRebuild.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "tests/fuzz/FuzzGuards.h"
#include "tools/updatebundle/BundleWriter.h"

namespace {

namespace fs = std::filesystem;
using updatebundle::Bytes;

const char* const kBases[3] = {"Kelvane", "Application", "Channel"};

// The library folder: the current folder, emptied before every input.
const std::string& LibraryFolder() {
    static const std::string folder = [] {
        const std::string scratch = fuzzguard::EnterScratchFolder("update_install_fuzz");
        uint8_t key[32];
        updatebundle::PublicKey(updatebundle::TestSeed(), key);
        updatesig::SetPublicKeyForTesting(key);
        ombinding::setUpdatePublicKey(key);
        return std::string(scratch) + "/";
    }();
    return folder;
}

void EmptyFolder() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) fs::remove_all(e.path(), ec);
}

struct Record {
    uint8_t kind;
    std::string name;
    Bytes data;
};

std::vector<Record> SplitRecords(const uint8_t* data, size_t size) {
    std::vector<Record> records;
    size_t start = 0;
    while (start < size && records.size() < 64) {
        size_t end = start;
        while (end < size && data[end] != 0xFF) ++end;
        if (end > start) {
            Record r;
            r.kind = data[start] & 7;
            size_t p = start + 1;
            while (p < end && data[p] != 0) r.name += static_cast<char>(data[p++]);
            if (p < end) ++p;
            r.data.assign(data + p, data + end);
            records.push_back(std::move(r));
        }
        start = end + 1;
    }
    return records;
}

// Writes the installed packs and the signed bundle as the distributor's tool would make them.
void WriteSignedUpdate(const std::vector<Record>& records) {
    const updatebundle::Seed seed = updatebundle::TestSeed();
    std::vector<RebuiltEntry> patch[3], installed[3], bundle;
    for (const Record& r : records) {
        if (r.kind < 3) patch[r.kind].push_back(updatebundle::Entry(r.name, r.data));
        else if (r.kind < 6) installed[r.kind - 3].push_back(updatebundle::Entry(r.name, r.data));
        else if (r.kind == 6) bundle.push_back(updatebundle::Entry(r.name, r.data));
    }
    for (int i = 0; i < 3; ++i) {
        if (!installed[i].empty())
            updatebundle::WriteBytes(std::string(kBases[i]) + ".dat", updatebundle::Pack(installed[i]));
        if (patch[i].empty()) continue;
        bundle.push_back(updatebundle::Entry(std::string(kBases[i]) + ".upd", updatebundle::Pack(patch[i])));
        std::vector<RebuiltEntry> merged = installed[i];
        RebuiltEntry library;
        const bool hasLibrary = MergePackEntries(merged, std::vector<RebuiltEntry>(patch[i]), &library);
        bundle.push_back(updatebundle::Entry(std::string(kBases[i]) + ".dat.sig",
                                             updatebundle::Sign(seed, updatebundle::Pack(merged))));
        if (i == 0 && hasLibrary)
            bundle.push_back(updatebundle::Entry("Ombrisk.dll.sig", updatebundle::Sign(seed, library.data)));
    }
    fs::create_directories("Update");
    updatebundle::WriteBytes("Update/Update.red", updatebundle::SignBundle(seed, updatebundle::Pack(bundle)));
}

// Files the harness stages itself, each signed, so the installation meets names and contents
// that no rebuild makes.
void StageExtraFiles(const std::vector<Record>& records) {
    for (const Record& r : records) {
        if (r.kind != 7 || r.name.empty() || r.name.find('/') != std::string::npos || r.name.find('\0') != std::string::npos)
            continue;
        fs::create_directories("Update");
        const std::string path = "Update/" + r.name;
        updatebundle::WriteBytes(path, r.data);
        updatebundle::WriteBytes(path + ".sig", updatebundle::Sign(updatebundle::TestSeed(), r.data));
    }
}

// The staged files by name (signatures left out), as the installation will take them.
std::map<std::string, Bytes> StagedFiles() {
    std::map<std::string, Bytes> staged;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("Update", ec)) {
        const std::string name = e.path().filename().string();
        // Signatures too: a file of no known name is installed when its signature holds.
        if (!e.is_regular_file()) continue;
        std::FILE* f = std::fopen(e.path().c_str(), "rb");
        if (!f) continue;
        Bytes bytes;
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        staged[name] = std::move(bytes);
    }
    return staged;
}

Bytes ReadAll(const std::string& path) {
    Bytes bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16)) return 0;
    fuzzguard::AbortOnMessageBox();
    const std::string& lib = LibraryFolder();
    EmptyFolder();
    std::vector<Record> records;
    if (data[0] & 1) {
        fs::create_directories("Update");
        updatebundle::WriteBytes("Update/Update.red",
                                 updatebundle::SignBundle(updatebundle::TestSeed(), Bytes(data + 1, data + size)));
    } else {
        records = SplitRecords(data + 1, size - 1);
        WriteSignedUpdate(records);
    }
    bool nothingToDo = false;
    (void)StageUpdateBundle(&nothingToDo);
    StageExtraFiles(records);
    const std::map<std::string, Bytes> staged = StagedFiles();
    ombinding::StagedInstall install(lib);
    if (install.install()) {
        install.finish();
        // The names the library stages and every other file staged with a signature that holds are
        // installed; a name under another case stands for it when the name itself is missing, so
        // only names without a twin are compared.
        for (const auto& [name, bytes] : staged) {
            bool stagedName = false;
            for (const char* own : ombinding::kStagedFileNames) stagedName = stagedName || name == own;
            const auto signature = staged.find(name + ".sig");
            const bool signedFile = signature != staged.end() && !name.ends_with(".part") &&
                                    !name.ends_with(".sig") &&
                                    ombinding::verifyUpdateSignature(bytes, signature->second);
            bool twin = false;
            for (const auto& other : staged)
                twin = twin || (other.first != name && strcasecmp(other.first.c_str(), name.c_str()) == 0);
            if ((stagedName || signedFile) && !twin && fs::exists(name) && ReadAll(name) != bytes) __builtin_trap();
        }
    }
    return 0;
}
