// The library's per-machine values: a small key store kept in files under the data root, with the
// two hives the library reads and writes, its fixed key and folder names, and the channel lookup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/Folder.h"
#include "storefront/core/text/CRefString.h"

enum class RegistryHive { CurrentUser, LocalMachine };

// One value of the store: a 32-bit word or a text.
struct RegistryValue {
    enum class Type { None, Dword, String };
    Type type = Type::None;
    uint32_t dword = 0;
    CRefString text;
};

// Each hive is the file "Registry/CurrentUser.txt" or "Registry/LocalMachine.txt" below the data
// root, one value a line: key, tab, value name, tab, "dword" or "string", tab, data. Keys and value
// names match without case.
bool RegistryRead(RegistryHive hive, const char* key, const char* name, RegistryValue& out);
// False when the hive cannot be written (its file read-only, its folder missing and not creatable)
// or when a text holds a tab, CR or LF.
bool RegistryWriteDword(RegistryHive hive, const char* key, const char* name, uint32_t value);
bool RegistryWriteString(RegistryHive hive, const char* key, const char* name, const char* value);
// The file that holds a hive (tests make it read-only).
CRefString RegistryHiveFile(RegistryHive hive);

// "SOFTWARE\Ombrisk\" and an application's key below it (no trailing separator).
CRefString GetProductRegistryKey();
CRefString GetGameRegistryKey(uint32_t applicationNumber);
// The machine's "ProgramFilesDir" value, else the folder "Program Files" of the data root; the
// library's shared folder, the service folder and a channel's folder below it. No trailing separator.
CRefString GetProgramFilesFolder();
CRefString GetInstallFolder();
CRefString GetKelvaneFolder();
CRefString GetChannelFolder(uint32_t channelNumber);

// Read from the current user's hive, then the machine's; the machine's value wins when both hold
// one. Only a 4-byte word counts. 0 (found false) when neither holds it.
uint32_t RegReadDword(const char* key, const char* name, bool* found);
// To the machine's hive, else to the current user's. While writes made behind are not all on disk,
// this one joins them (true when its text is one the store takes), so they land in order.
bool RegWriteDword(const char* key, const char* name, uint32_t value);
// The same write made by a worker, for a frame that must not wait for the disk (a hive's write is
// synced): the hives' folders are opened here, the worker only writes beneath them, one value
// after another in the order given. Until a value is on disk RegReadDword answers it; a process
// that ends first loses it (the hive stays whole). A text that RegWriteDword refuses is dropped.
void RegWriteDwordBehind(const char* key, const char* name, uint32_t value);
// True while such a write is not yet made.
bool IsRegistryWriteBehindRunning();

// Words a worker writes itself and waits for: the hives' folders are opened where this is made (the
// frame's thread), Write runs on any thread, after every write made behind so far, one word after
// another (a hive's write is synced). True when every word was written.
class RegistryWordWrites {
public:
    RegistryWordWrites();
    struct Word {
        const char* name;
        uint32_t value;
    };
    bool Write(const std::string& key, const std::vector<Word>& words) const;

private:
    // The names first: each folder is opened with its file's name filled in.
    std::string m_MachineFile;
    std::string m_UserFile;
    platform::Folder m_Machine;
    platform::Folder m_User;
};
// The application's stored "ChannelID", else the default.
uint32_t CheckChannelKey(uint32_t applicationNumber, uint32_t defaultChannel);
