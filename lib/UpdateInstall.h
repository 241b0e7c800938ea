// Installing an update that the library has staged in its "Update/" folder, while the library is
// not loaded. Every staged file must carry a valid signature ("<name>.sig", 64 bytes of Ed25519
// over the file) by the distributor's key, or nothing is installed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/BlockRead.h"

namespace ombinding {

constexpr size_t kUpdateKeyBytes = 32;
constexpr size_t kUpdateSignatureBytes = 64;

// The key updates are checked against; until set, the one in the library folder's "UpdateKey.txt".
// Null goes back to the file.
void setUpdatePublicKey(const uint8_t* key);
// The key set (true), for a worker to take along; false when the file's is in force.
bool givenUpdateKey(uint8_t* out);
// The key of the folder's "UpdateKey.txt"; false when it is missing or not a key.
bool readUpdateKeyFile(const std::string& keyFolder, uint8_t* out);
bool verifyUpdateSignature(const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature);
bool verifyUpdateSignature(const uint8_t* data, size_t size, const std::vector<uint8_t>& signature);
// The same over an opened file read in blocks, `stop` asked between them; false with
// file.failure() set when the file could not be read whole.
bool verifyUpdateSignature(platform::BlockFile& file, const std::vector<uint8_t>& signature,
                           const platform::StopCheck& stop);

// The installation's preparation (StagedInstall::makeReady) on a worker, started when the library
// reports a staged update; the library keeps drawing meanwhile.
void startUpdatePreparation();
// At a start, after an install broken off was put back: a finished install's leftovers are
// cleared on a worker.
void clearInstallLeftovers(const std::string& libraryFolder);
// True once the preparation is over (ready or not); the next draws then install, a step each.
bool updatePreparationReady();
// The player left before the install: the preparation stops and takes back what it made on its
// worker; the staged update stays for the next visit. Returns at once.
void dropUpdatePreparation();
// Waits until every preparation's worker is over (tests; the game never waits for them); false
// when one still runs at the bound, which only a worker that hangs reaches.
bool waitForUpdatePreparation(std::chrono::seconds bound = std::chrono::seconds(600));
// Stops a preparation without waiting for it (the library is about to be unloaded for good): its
// worker takes back what it made, or is ended with the process.
void endUpdatePreparation();

}  // namespace ombinding
