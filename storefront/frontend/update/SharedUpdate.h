// The shared update: the library folder and the shared folders of the program-files folder hand
// each other the newer library, service pack and channel pack; a newer shared copy is staged in
// "Update/" with a backup of the current files in "Backup/". Only signed files are staged or pushed.
#pragma once

#include <cstdint>
#include <string>

// Where the shared copies live and which versions the running library has.
struct SharedUpdatePlaces {
    std::string serviceFolder;  // holds "Ombrisk.dll" and "Kelvane.dat"
    std::string channelFolder;  // holds "Channel.dat"
    int32_t ownServiceVersion = 0;
    int32_t ownChannelVersion = 0;
    int32_t ownApplicationVersion = 0;  // compared only for downloaded bundles; never shared
};

// The places of the running library: the shared folders from the settings and the versions of the
// installed "Kelvane.dat", "Channel.dat" and "Application.dat" (InstalledVersion).
SharedUpdatePlaces CurrentSharedUpdatePlaces();
// The version in the installed pack "<base>.dat" of the library folder; `current` (the current
// record's) when the pack is missing or carries no record.
int32_t InstalledVersion(const char* base, uint32_t current);

// The one version rule of every update path: a copy is taken only when its version is larger than
// the installed one.
bool IsNewerVersion(int32_t offered, int32_t installed);
// The entry of a pack that holds its version record, by the pack's base name ("Kelvane").
std::string VersionEntryOf(const char* base);

// True when an update was staged (and the current files backed up). Without an update key it looks
// at nothing and says nothing.
bool PerformSharedSystemUpdate(const SharedUpdatePlaces& places);
bool PerformSharedSystemUpdate();

// The "Version Number" of the version record in the pack's entry; 0 when the pack is missing,
// unsigned, or holds no such record.
int32_t ReadSharedVersion(const std::string& packPath, const char* entryName);
// The same for a pack whose signature is not asked for (the installed packs, checked when they
// were installed); a pack the reader must not open is still taken for none.
int32_t ReadPackVersion(const std::string& packPath, const char* entryName);
// The one reader of a version record: the entry alone, read from the pack's tail (never the whole
// pack) and parsed; for a pack already judged or shipped with the install, at the path as given.
int32_t ReadVersionRecord(const std::string& packPath, const char* entryName);

// Copies the library, the service pack and the game and channel packs (those that exist) into
// "Backup/", each with its signature when it has one. On failure "Backup/" is emptied.
bool BackupCurrentFiles();
