// One installation of the files a library update staged in "<library folder>Update/": each must
// carry a valid signature ("<name>.sig") by the distributor's key, a library must be a whole
// loadable image, and the files they replace are copied to "Rollback/" first, so the previous
// files can be put back when the new library does not bind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombinding {

// The files every update of the library consists of: each must carry a valid signature
// ("<name>.sig") when it is staged, or the update is refused. Any other regular file staged with a
// signature is installed too (a later library may stage files this binding does not know); one
// without a signature, a partial file ("*.part") and a file a transfer holds are another game's
// download and stay where they are.
inline constexpr const char* kStagedFileNames[] = {"Ombrisk.dll", "Kelvane.dat", "Application.dat", "Channel.dat"};

class StagedInstall {
public:
    // The library folder ends in '/'.
    explicit StagedInstall(const std::string& libraryFolder);

    // Looks at what is staged and checks every signature; false when the update is refused. Done
    // by install() when not asked for before.
    bool prepare();
    // Each file found staged as its name (lower case) and signature, which stand for its bytes;
    // empty when nothing is.
    std::vector<std::string> fingerprints() const;

    // Every staged file is switched in, or none is (those already switched are put back); false
    // when the staged files were refused or could not be switched in. True with nothing staged.
    bool install();
    // Puts the previous files back over the ones switched in.
    void rollBack();
    // The installation stands: drop the previous copies and the installed staged files.
    void finish();
    void dropRollback();

private:
    struct StagedFile {
        std::string name;
        std::string target;  // the installed file it replaces, under its real case
        bool hadTarget = false;
        bool committed = false;
        std::vector<uint8_t> data;
    };

    bool gatherAndVerify();
    void removeNewFiles();

    std::string lib_;
    std::string update_;
    std::string rollback_;
    std::vector<StagedFile> files_;
    bool prepared_ = false;
    bool verified_ = false;
};

}  // namespace ombinding
