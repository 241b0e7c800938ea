// One installation of the files a library update staged in "<library folder>Update/": each must
// carry a valid signature ("<name>.sig") by the distributor's key, a library must be a whole
// loadable image, and the files they replace are copied to "Rollback/" first, so the previous
// files can be put back when the new library does not bind.
#pragma once

#include <atomic>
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

    // Everything of the installation that may be done while the library still runs: the staged
    // files checked, each new file written whole beside the one it replaces and the files they
    // replace copied for a rollback. `stop`, when given, is looked at between files; a stopped or
    // failed preparation leaves nothing of itself. False when refused, failed or stopped.
    bool makeReady(const std::atomic<bool>* stop = nullptr);
    // True when the staged files were refused (as opposed to not written or not switched in).
    bool refused() const { return prepared_ && !verified_; }
    // Takes back what makeReady made (the new files and rollback copies); the staged files stay.
    void discard();

    // Every staged file is switched in, or none is (those already switched are put back); false
    // when the staged files were refused or could not be switched in. True with nothing staged.
    // Made ready first when it was not.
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
    bool ready_ = false;
};

}  // namespace ombinding
