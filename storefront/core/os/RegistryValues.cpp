// The file-backed value store, the install folders and the two-hive rules.
#include "storefront/core/os/RegistryValues.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/Path.h"
#include "platform/files/Folder.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/files/DiskPaths.h"

namespace {

struct Line {
    std::string key;
    std::string name;
    std::string type;
    std::string data;
};

bool EqualNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A hive's file: its name in the store's "Registry" folder beneath the store's root (the library's
// data root in the run folder, the player's config folder in an install), reached through the
// root's handle, so no link or other thing at "Registry" or at the file's name is followed. The
// run folder's store is shared by every account that opens the catalogue, the player's is private.
platform::Folder HivePlace(RegistryHive hive, std::string& name, bool make = false) {
    name = hive == RegistryHive::CurrentUser ? "Registry/CurrentUser.txt" : "Registry/LocalMachine.txt";
    platform::Folder root;
    if (LibraryIsInstalled()) {
        root = OpenPlayerConfigFolder();
    } else {
        const std::string data = DataRoot().c_str();
        if (!data.empty() && data[0] == '/') {
            root = make ? platform::Folder::openMade(data, OwnFolderMode()) : platform::Folder::open(data);
        } else {
            root = platform::Folder::open(std::string());
            if (!data.empty()) name = data + "/" + name;
        }
    }
    if (!root.valid() || !make) return root;
    return MadeHolding(root, name);
}

// A store larger than this is no store of ours.
constexpr uint64_t kMaxHiveBytes = 4u << 20;

// Lines that do not have four fields are kept as they are but never match.
std::vector<Line> ReadHiveIn(const platform::Folder& folder, const std::string& name, std::vector<std::string>* raw) {
    std::vector<Line> lines;
    // Regular files only: a pipe at the hive's name would hold the reader for ever.
    std::vector<uint8_t> read;
    if (!folder.valid() || !folder.readFile(name, read, kMaxHiveBytes)) return lines;
    const std::string bytes(read.begin(), read.end());
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string text = bytes.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        start = end + 1;
        if (text.empty()) continue;
        if (raw) raw->push_back(text);
        Line line;
        const size_t t1 = text.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : text.find('\t', t1 + 1);
        const size_t t3 = t2 == std::string::npos ? t2 : text.find('\t', t2 + 1);
        if (t3 == std::string::npos) {
            lines.push_back(Line());
            continue;
        }
        line.key = text.substr(0, t1);
        line.name = text.substr(t1 + 1, t2 - t1 - 1);
        line.type = text.substr(t2 + 1, t3 - t2 - 1);
        line.data = text.substr(t3 + 1);
        lines.push_back(line);
    }
    return lines;
}

std::vector<Line> ReadHive(RegistryHive hive, std::vector<std::string>* raw) {
    std::string name;
    const platform::Folder folder = HivePlace(hive, name);
    return ReadHiveIn(folder, name, raw);
}

bool HasLineBreakOrTab(const char* text) { return std::strpbrk(text, "\t\r\n") != nullptr; }

// Replaces or appends the value and rewrites the hive through a temporary file.
bool ValidValue(const char* key, const char* name, const std::string& data) {
    return key && name && !HasLineBreakOrTab(key) && !HasLineBreakOrTab(name) && !HasLineBreakOrTab(data.c_str());
}

// The write itself, beneath the hive's folder: plain inputs only, so a worker may make it.
bool WriteValueIn(const platform::Folder& folder, const std::string& file, const std::string& key,
                  const std::string& name, const char* type, const std::string& data) {
    if (!folder.valid()) return false;
    // A store made read-only is kept as it is.
    const int held = folder.openRead(file);
    if (held >= 0) {
        struct stat st {};
        const bool readOnly = ::fstat(held, &st) == 0 && (st.st_mode & S_IWUSR) == 0;
        ::close(held);
        if (readOnly) return false;
    }
    std::vector<std::string> raw;
    const std::vector<Line> lines = ReadHiveIn(folder, file, &raw);
    const std::string replacement = key + "\t" + name + "\t" + type + "\t" + data;
    bool replaced = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!replaced && EqualNoCase(lines[i].key, key.c_str()) && EqualNoCase(lines[i].name, name.c_str())) {
            raw[i] = replacement;
            replaced = true;
        }
    }
    if (!replaced) raw.push_back(replacement);
    std::string bytes;
    for (const std::string& line : raw) bytes += line + "\n";
    // Put in place whole; whatever stands at the name is replaced, never written through.
    return folder.replaceFile(file, bytes.data(), bytes.size());
}

// A word to the machine's hive, else the user's; a hive that cannot be written keeps the value in
// neither, and the next read takes the disk's.
bool WriteWordIn(const platform::Folder& machine, const std::string& machineFile, const platform::Folder& user,
                 const std::string& userFile, const std::string& key, const std::string& name, uint32_t value) {
    const std::string data = std::to_string(value);
    return WriteValueIn(machine, machineFile, key, name, "dword", data) ||
           WriteValueIn(user, userFile, key, name, "dword", data);
}

bool WriteValue(RegistryHive hive, const char* key, const char* name, const char* type, const std::string& data) {
    if (!ValidValue(key, name, data)) return false;
    std::string file;
    const platform::Folder folder = HivePlace(hive, file, true);
    return WriteValueIn(folder, file, key, name, type, data);
}

// Words written by a worker, in the order given; each stays in `pending` until it is on disk, so
// this process reads what it wrote meanwhile.
struct BehindWrite {
    uint64_t number = 0;
    platform::Folder machine;
    std::string machineFile;
    platform::Folder user;
    std::string userFile;
    std::string key;
    std::string name;
    uint32_t value = 0;
};

struct WriteBehind {
    std::mutex lock;
    std::vector<BehindWrite> queue;
    struct Pending {
        uint64_t number;
        std::string key;
        std::string name;
        uint32_t value;
    };
    std::vector<Pending> pending;
    uint64_t next = 0;
    bool running = false;
};

// Built in place and never destroyed: a worker may still write while the process's destructors
// run. It holds nothing on the heap while no write waits, so an unloaded library leaves nothing.
WriteBehind& Behind() {
    alignas(WriteBehind) static unsigned char storage[sizeof(WriteBehind)];
    static WriteBehind* behind = new (storage) WriteBehind;
    return *behind;
}

void WriteBehindWorker() {
    WriteBehind& w = Behind();
    for (;;) {
        BehindWrite job;
        {
            std::lock_guard<std::mutex> hold(w.lock);
            if (w.queue.empty()) {
                std::vector<BehindWrite>().swap(w.queue);
                std::vector<WriteBehind::Pending>().swap(w.pending);
                w.running = false;
                return;
            }
            job = std::move(w.queue.front());
            w.queue.erase(w.queue.begin());
        }
        (void)WriteWordIn(job.machine, job.machineFile, job.user, job.userFile, job.key, job.name, job.value);
        std::lock_guard<std::mutex> hold(w.lock);
        for (size_t i = 0; i < w.pending.size(); ++i)
            if (w.pending[i].number == job.number) {
                w.pending.erase(w.pending.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
}

// The latest word this process wrote to the name that is not yet on disk.
bool PendingWord(const char* key, const char* name, uint32_t& value) {
    WriteBehind& w = Behind();
    std::lock_guard<std::mutex> hold(w.lock);
    for (size_t i = w.pending.size(); i-- > 0;)
        if (EqualNoCase(w.pending[i].key, key) && EqualNoCase(w.pending[i].name, name)) {
            value = w.pending[i].value;
            return true;
        }
    return false;
}

}  // namespace

CRefString RegistryHiveFile(RegistryHive hive) {
    CRefString path;
    // An install's data root is shared and read-only: each player keeps a value store of their own.
    const CRefString root(LibraryIsInstalled() ? PlayerConfigFolder().c_str() : DataRoot().c_str());
    MakePath(path, root.c_str(), hive == RegistryHive::CurrentUser ? "Registry/CurrentUser.txt"
                                                                   : "Registry/LocalMachine.txt");
    return path;
}

bool RegistryRead(RegistryHive hive, const char* key, const char* name, RegistryValue& out) {
    out = RegistryValue();
    if (!key || !name) return false;
    for (const Line& line : ReadHive(hive, nullptr)) {
        if (!EqualNoCase(line.key, key) || !EqualNoCase(line.name, name)) continue;
        if (EqualNoCase(line.type, "dword")) {
            char* end = nullptr;
            errno = 0;
            const unsigned long value = std::strtoul(line.data.c_str(), &end, 0);
            if (errno || !end || *end || line.data.empty() || value > 0xFFFFFFFFul) return false;
            out.type = RegistryValue::Type::Dword;
            out.dword = static_cast<uint32_t>(value);
            return true;
        }
        if (EqualNoCase(line.type, "string")) {
            out.type = RegistryValue::Type::String;
            out.text = line.data.c_str();
            return true;
        }
        return false;
    }
    return false;
}

bool RegistryWriteDword(RegistryHive hive, const char* key, const char* name, uint32_t value) {
    return WriteValue(hive, key, name, "dword", std::to_string(value));
}

bool RegistryWriteString(RegistryHive hive, const char* key, const char* name, const char* value) {
    return WriteValue(hive, key, name, "string", value ? value : "");
}

CRefString GetProductRegistryKey() { return CRefString("SOFTWARE\\Ombrisk\\"); }

CRefString GetGameRegistryKey(uint32_t applicationNumber) {
    CRefString key = GetProductRegistryKey();
    key.AppendFormat("%u", applicationNumber);
    return key;
}

CRefString GetProgramFilesFolder() {
    RegistryValue value;
    if (RegistryRead(RegistryHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                     value) &&
        value.type == RegistryValue::Type::String && value.text.HasText())
        return value.text;
    CRefString folder;
    std::string base = LibraryIsInstalled() ? PlayerProgramFilesFolder() : std::string();
    if (!base.empty()) {
        // Without a trailing separator, as the machine's value would give it.
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return CRefString(base.c_str());
    }
    MakePath(folder, DataRoot().c_str(), "Program Files");
    return folder;
}

CRefString GetInstallFolder() {
    CRefString folder = GetProgramFilesFolder();
    folder += "\\Ombrisk";
    return folder;
}

CRefString GetKelvaneFolder() {
    CRefString folder = GetInstallFolder();
    folder += "\\Kelvane";
    return folder;
}

CRefString GetChannelFolder(uint32_t channelNumber) {
    CRefString folder = GetInstallFolder();
    folder.AppendFormat("\\Channels\\%u", channelNumber);
    return folder;
}

uint32_t RegReadDword(const char* key, const char* name, bool* found) {
    if (found) *found = false;
    uint32_t result = 0;
    if (key && name && PendingWord(key, name, result)) {
        if (found) *found = true;
        return result;
    }
    for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
        RegistryValue value;
        if (!RegistryRead(hive, key, name, value) || value.type != RegistryValue::Type::Dword) continue;
        result = value.dword;
        if (found) *found = true;
    }
    return result;
}

bool RegWriteDword(const char* key, const char* name, uint32_t value) {
    // Behind writes not yet made would land after this one: it joins them instead.
    if (IsRegistryWriteBehindRunning()) {
        if (!ValidValue(key, name, std::string())) return false;
        RegWriteDwordBehind(key, name, value);
        return true;
    }
    return RegistryWriteDword(RegistryHive::LocalMachine, key, name, value) ||
           RegistryWriteDword(RegistryHive::CurrentUser, key, name, value);
}

void RegWriteDwordBehind(const char* key, const char* name, uint32_t value) {
    if (!ValidValue(key, name, std::string())) return;
    BehindWrite job;
    job.key = key;
    job.name = name;
    job.value = value;
    // The folders are opened here, the worker only writes beneath them.
    job.machine = HivePlace(RegistryHive::LocalMachine, job.machineFile, true);
    job.user = HivePlace(RegistryHive::CurrentUser, job.userFile, true);
    WriteBehind& w = Behind();
    std::lock_guard<std::mutex> hold(w.lock);
    job.number = ++w.next;
    w.pending.push_back(WriteBehind::Pending{job.number, job.key, job.name, value});
    w.queue.push_back(std::move(job));
    if (w.running) return;
    w.running = true;
    // Never joined: a frame, a close or a stop does not wait for the disk.
    std::thread(WriteBehindWorker).detach();
}

bool IsRegistryWriteBehindRunning() {
    WriteBehind& w = Behind();
    std::lock_guard<std::mutex> hold(w.lock);
    return w.running;
}

RegistryWordWrites::RegistryWordWrites()
    : m_Machine(HivePlace(RegistryHive::LocalMachine, m_MachineFile, true)),
      m_User(HivePlace(RegistryHive::CurrentUser, m_UserFile, true)) {}

bool RegistryWordWrites::Write(const std::string& key, const std::vector<Word>& words) const {
    // A word written behind earlier must not land after these.
    while (IsRegistryWriteBehindRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool all = true;
    for (const Word& word : words) {
        if (!ValidValue(key.c_str(), word.name, std::string())) {
            all = false;
            continue;
        }
        all = WriteWordIn(m_Machine, m_MachineFile, m_User, m_UserFile, key, word.name, word.value) && all;
    }
    return all;
}

uint32_t CheckChannelKey(uint32_t applicationNumber, uint32_t defaultChannel) {
    bool found = false;
    const uint32_t value = RegReadDword(GetGameRegistryKey(applicationNumber).c_str(), "ChannelID", &found);
    return found ? value : defaultChannel;
}
