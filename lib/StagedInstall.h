// One installation of the files a library update staged in "<library folder>Update/": each must
// carry a valid signature ("<name>.sig") by the distributor's key, a library must be a whole
// loadable image, and the files they replace are copied to "Rollback/" first, so the previous
// files can be put back when the new library does not bind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombinding {

// The files the library stages in "Update/", each with its "<name>.sig". Nothing else there is
// installed or asked for a signature: games sharing the library folder download into it too.
inline constexpr const char* kStagedFileNames[] = {"Ombrisk.dll", "Kelvane.dat", "Application.dat", "Channel.dat"};

class StagedInstall {
public:
    // The library folder ends in '/'.
    explicit StagedInstall(const std::string& libraryFolder);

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
};

}  // namespace ombinding
