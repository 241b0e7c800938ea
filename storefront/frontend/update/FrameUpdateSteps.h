// What each frame of the menu session does about updates: the failure page the game asks for, the
// shared update check (on a worker, StagingJob.h) with its page and progress, and the report of a
// staged update to the game for as long as the session lasts.
#pragma once

#include <memory>
#include <string>

class RegistryWordWrites;

#include <cstdint>

class CKelvaneState;
class CScreenWindow;

// Before the desktop's tick. The first frame of a session makes the shared update due again.
void BeforeMenuTick(bool showLastUpdateFailed, bool firstFrameOfSession);
// After the desktop's tick: a running staging gets its turn and its progress is shown; the shared
// update starts once a session, never while a download runs (it empties "Update/", where downloads
// land; a shared staging that meets a download stops); a staged update is reported to the game on
// every frame from then on, and its page shown once.
void AfterMenuTick(CKelvaneState& state, CScreenWindow* desktop, bool skipSharedUpdate);

// The versions of the packs a staging left in "Update/", 0 for a pack not there; read on the worker
// that staged them (or the thread that did).
struct StagedVersions {
    int32_t service = 0;
    int32_t channel = 0;
    int32_t application = 0;
};
StagedVersions ReadStagedVersions();

// A staging has made an update ready: the game is told at every frame of the session (it installs
// it when it is ready to, while the session goes on), and the update's page is shown. The versions
// are kept, so a later session says the catalogue was updated only once they are the ones in force.
// `written`: the staging's worker already put the versions and the word on disk (WriteStagedNote).
void NoteUpdateStaged(CKelvaneState& state, const StagedVersions& staged, bool written = false);

// What a staging's worker needs to write the versions it staged itself, made on the frame's thread
// before the work starts: the library the game loads for the install reads them from the disk, and a
// frame never waits for it.
struct StagedNote {
    std::string key;
    std::shared_ptr<const RegistryWordWrites> hives;
};
StagedNote PrepareStagedNote(const CKelvaneState& state);
// On the worker, once an update is ready: the staged versions and the word that the game was told,
// on disk before the frame hears of the update.
void WriteStagedNote(const StagedNote& note, const StagedVersions& staged);

// The check the frame runs on the staging worker; tests replace it (null puts the real one back).
using SharedUpdateCheck = bool (*)();
void SetSharedUpdateCheckForTesting(SharedUpdateCheck check);
