// The storefront's settings readers on arbitrary bytes (the first byte picks which):
//   0: ".\Config.INI" - every key of every section reads, and a key written reads back with every
//      other key unchanged;
//   1: the file-backed registry store (both hives) - values, the channel and folder lookups read,
//      and a value written reads back;
//   2: the whole name-value store - the bytes, split at 0 bytes, are the "Application", "Channel"
//      and "Kelvane" list files, read through the resource lists; every name finds the value of its
//      first pair in that order;
//   3: clipboard text - from the process's own store and from the system clipboard (as UTF-8), as
//      the edit boxes fetch it to paste, and put back.
#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"
#include "platform/Clipboard.h"
#include "platform/headless/HeadlessBackend.h"
#include "storefront/core/files/ConfigIni.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/os/ClipboardBuffer.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/frontend/CNameValuePair.h"
#include "storefront/frontend/CNameValueStore.h"
#include "storefront/frontend/SetupValues.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/object/ObjectFatal.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

namespace fs = std::filesystem;

void IgnoreObjectFatal(const char*, const char*) {}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const std::string scratch = fuzzguard::EnterScratchFolder("om_settings_fuzz");
        DataRoot() = scratch.c_str();
        GetResourceListRegistry().RelocateAll();
        return std::string(scratch);
    }();
    return folder;
}

// ---- Config.INI ----

// Section and key names as the reader takes them: trimmed, the section up to its first ']'.
std::vector<std::pair<std::string, std::string>> IniNames(const std::string& text) {
    auto trim = [](std::string s) {
        const size_t from = s.find_first_not_of(" \t\r\n");
        if (from == std::string::npos) return std::string();
        return s.substr(from, s.find_last_not_of(" \t\r\n") - from + 1);
    };
    std::vector<std::pair<std::string, std::string>> names;
    std::string section;
    size_t pos = 0;
    while (pos < text.size() && names.size() < 32) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.size() >= 2 && line[0] == '[' && line.find(']') != std::string::npos) {
            section = trim(line.substr(1, line.find(']') - 1));
        } else if (!line.empty() && line[0] != ';' && line.find('=') != std::string::npos) {
            names.emplace_back(section, trim(line.substr(0, line.find('='))));
        }
    }
    return names;
}

bool Writable(const std::string& section, const std::string& key) {
    return !key.empty() && key.find_first_of("=\t\r\n") == std::string::npos && section.find_first_of("]\t\r\n") == std::string::npos &&
           key.find('\0') == std::string::npos && section.find('\0') == std::string::npos;
}

void ReadIni(const uint8_t* data, size_t size) {
    const char* file = GetConfigIniPath();
    if (!WriteFile("Config.INI", data, size)) std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto names = IniNames(text);
    std::map<std::pair<std::string, std::string>, std::string> before;
    for (const auto& [section, key] : names) {
        std::string value;
        if (ReadIniString(file, section.c_str(), key.c_str(), &value)) before[{section, key}] = value;
        (void)GetIniInt(file, section.c_str(), key.c_str(), -7);
    }
    (void)GetIniInt(file, "Window", "Left", 0);
    if (names.empty()) return;
    const auto& [section, key] = names.front();
    if (!Writable(section, key) || !WriteIniString(file, section.c_str(), key.c_str(), "written 42")) return;
    std::string value;
    if (!ReadIniString(file, section.c_str(), key.c_str(), &value) || value != "written 42") __builtin_trap();
    for (const auto& [name, old] : before) {
        if (strcasecmp(name.first.c_str(), section.c_str()) == 0 && strcasecmp(name.second.c_str(), key.c_str()) == 0)
            continue;
        if (!ReadIniString(file, name.first.c_str(), name.second.c_str(), &value) || value != old) __builtin_trap();
    }
}

// ---- the registry store ----

void ReadRegistry(const uint8_t* data, size_t size) {
    for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine})
        if (!WriteFile(RegistryHiveFile(hive).c_str(), data, size)) std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The key and value name of the first line, so that lookups meet what the file holds.
    const size_t t1 = text.find('\t');
    const size_t t2 = t1 == std::string::npos ? t1 : text.find('\t', t1 + 1);
    const std::string key = t1 == std::string::npos ? "SOFTWARE\\Ombrisk\\" : text.substr(0, t1);
    const std::string name = t2 == std::string::npos ? "ChannelID" : text.substr(t1 + 1, t2 - t1 - 1);
    RegistryValue value;
    (void)RegistryRead(RegistryHive::CurrentUser, key.c_str(), name.c_str(), value);
    bool found = false;
    (void)RegReadDword(key.c_str(), name.c_str(), &found);
    (void)CheckChannelKey(7, 3);
    (void)GetProgramFilesFolder();
    (void)GetChannelFolder(12);
    if (key.find_first_of("\t\r\n") != std::string::npos || name.find_first_of("\t\r\n") != std::string::npos ||
        key.find('\0') != std::string::npos || name.find('\0') != std::string::npos)
        return;
    if (!RegistryWriteString(RegistryHive::CurrentUser, key.c_str(), name.c_str(), "written text")) return;
    if (!RegistryRead(RegistryHive::CurrentUser, key.c_str(), name.c_str(), value) ||
        value.type != RegistryValue::Type::String || std::strcmp(value.text.c_str(), "written text") != 0)
        __builtin_trap();
    if (!RegistryWriteDword(RegistryHive::LocalMachine, key.c_str(), name.c_str(), 4000000000u)) return;
    if (RegReadDword(key.c_str(), name.c_str(), &found) != 4000000000u || !found) __builtin_trap();
}

// ---- the name-value store ----

void ReadNameValueStore(const uint8_t* data, size_t size) {
    static const char* const kLists[] = {"Application", "Channel", "Kelvane"};
    size_t start = 0;
    for (const char* list : kLists) {
        size_t end = start;
        while (end < size && data[end] != 0) ++end;
        const std::string path = "Resources/" + std::string(list) + ".nameval.txt";
        if (!WriteFile(path, data + (start < size ? start : size), end > start ? end - start : 0)) std::abort();
        start = end + 1;
    }
    CNameValueStore& store = CNameValueStore::Instance();
    store.Clear();
    GetResourceListRegistry().ReleaseAll();
    GetResourceListRegistry().RelocateAll();
    store.Build(&setupvalues::FindNameValueList);
    // The answer for a name is the first pair of that name, lists in order of precedence.
    for (const char* list : kLists) {
        const CNameValuePairList* pairs = setupvalues::FindNameValueList(list);
        for (uint32_t i = 0; pairs && i < pairs->GetCount() && i < 64; ++i) {
            const CNameValuePair* pair = pairs->GetAt(i);
            if (!pair) continue;
            CRefString found;
            if (!store.Find(pair->GetName().c_str(), found)) __builtin_trap();
            (void)found.ToInt();
            (void)found.ToFloat();
        }
    }
    CRefString none;
    (void)store.Find("", none);
    store.Clear();
    GetResourceListRegistry().ReleaseAll();
}

// ---- clipboard text ----

// A backend whose system clipboard holds the input, as another program may have put it there.
class ClipboardBackend : public platform::HeadlessBackend {
public:
    bool hasClipboard() const override { return true; }
    bool setClipboardText(const char* utf8) override {
        text = utf8 ? utf8 : "";
        return true;
    }
    bool getClipboardText(std::string* utf8) override {
        *utf8 = text;
        return true;
    }
    std::string text;
};

void UseFetchedText() {
    CClipboardTextHolder& holder = GetClipboardTextHolder();
    FetchClipboardText(holder);
    if (!holder.m_Text) return;
    const CRefString pasted(holder.m_Text);
    PutTextOnClipboard(pasted.c_str(), pasted.Length());
}

void ReadClipboard(const uint8_t* data, size_t size) {
    // The process's own store: whatever bytes a format holds.
    platform::setBackend(nullptr);
    platform::clipboardPut(CF_TEXT, data, size);
    UseFetchedText();
    uint32_t got = 0;
    std::free(GetClipboardBuffer("Fuzz Format", &got));
    // The system clipboard, in UTF-8.
    auto backend = std::make_unique<ClipboardBackend>();
    backend->text.assign(reinterpret_cast<const char*>(data), size);
    platform::setBackend(std::move(backend));
    UseFetchedText();
    platform::setBackend(nullptr);
    platform::clipboardClear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetObjectFatalHook(&IgnoreObjectFatal);
    fuzzguard::AbortOnMessageBox();
    (void)ScratchFolder();
    switch (data[0] & 3) {
        case 0: ReadIni(data + 1, size - 1); break;
        case 1: ReadRegistry(data + 1, size - 1); break;
        case 2: ReadNameValueStore(data + 1, size - 1); break;
        default: ReadClipboard(data + 1, size - 1); break;
    }
    return 0;
}
