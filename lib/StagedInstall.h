// One installation of the files a library update staged in "<library folder>Update/": each must
// carry a valid signature ("<name>.sig") by the distributor's key, a library must be a whole
// loadable image, and the files they replace are copied to "Rollback/" first, so the previous
// files can be put back when the new library does not bind. While the files are switched in, a
// journal ("Rollback/Switching", held locked) names them: a game killed before the install was
// finished has it put back at its next start, so the files in force are one set, never a mixture.
// A staged update that failed for a reason that may pass is kept with its count of failed tries
// ("Update/Install.tries"), tried again at the next visit, and dropped after kMaxInstallTries.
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

// Failed tries after which a kept update is dropped.
inline constexpr int kMaxInstallTries = 3;

class StagedInstall {
public:
    // The library folder ends in '/'.
    explicit StagedInstall(const std::string& libraryFolder);
    ~StagedInstall();
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;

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
    // True when the staged files were refused (as opposed to held by a transfer, not written or not
    // switched in).
    bool refused() const { return prepared_ && !verified_ && !held_; }
    // Takes back what makeReady made (the new files and rollback copies); the staged files stay.
    void discard();

    // Every staged file is switched in, or none is (those already switched are put back); false
    // when the staged files were refused or could not be switched in. True with nothing staged.
    // Made ready first when it was not.
    bool install();
    // The installed files install() switched in (empty before it, or when it failed).
    std::vector<std::string> switchedIn() const;
    // Puts the previous files back over the ones switched in; false when one could not be (its
    // copy and the journal then stay for the next start to put back).
    bool rollBack();
    // The installation stands: the journal and the count go, and the installed staged files leave
    // "Update/" for the folder of the previous copies. Answers that folder, for the caller to remove
    // beside the frames ("" when there is none).
    std::string finish();
    void dropRollback();

    // The kept update's failed tries so far; -1 when no update is kept.
    static int keptTries(const std::string& libraryFolder);
    // Counts one more failed try of the kept update (keeping it when it was not); the count, or -1
    // when the count could not be written (the update then cannot be kept).
    static int noteFailedTry(const std::string& libraryFolder);
    // Keeps the staged update for the next visit without counting a try (the player left first).
    static void keep(const std::string& libraryFolder);
    // One file a journal names: whether its previous copy waits in "Rollback/" under `name`, and
    // the installed file's name in the library folder.
    struct JournalEntry {
        bool hadCopy = false;
        std::string name;
        std::string target;
    };
    // The journal's lines; a line that names anything but one entry of the folder is passed over
    // (the journal lies in the player's folder like any other file).
    static std::vector<JournalEntry> parseJournal(const std::string& text);
    // The count a tries file holds (its leading digits, at most kMaxInstallTries).
    static int parseTries(const std::string& text);
    // An install broken off between its first switch and its end (the game killed): the previous
    // files are put back from "Rollback/", the new ones beside them removed, and the staged update
    // kept with one more failed try. Nothing when no journal is there or another game holds it. A
    // file that cannot be put back keeps its copy and the journal for the start after. True when
    // everything was put back.
    static bool recoverBrokenOff(const std::string& libraryFolder);
    // What a finished install left in "Rollback/" (the previous copies and the installed files
    // moved aside) when the game ended before its clean-up, and the new files of a preparation a
    // kill broke off: removed, unless a journal still names copies to put back or another game's
    // install is at work in the folder. Slow for a large library: for a worker.
    static void dropFinishedLeftovers(const std::string& libraryFolder);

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
    bool writeJournalAside();
    bool takeJournal();
    void dropJournal();
    void releaseFolder();

    std::string lib_;
    std::string update_;
    std::string rollback_;
    std::vector<StagedFile> files_;
    bool prepared_ = false;
    bool verified_ = false;
    bool held_ = false;  // a transfer held a file, or a read was stopped or cut: no verdict given
    bool ready_ = false;
    int journal_ = -1;  // the journal's descriptor, its lock held while files are switched
    int folderLock_ = -1;  // the library folder's install lock, held from the first new file to the end
};

}  // namespace ombinding
