// The config store: entries in file order, typed reads and writes, and the crash-safe save.
#include "engine/settings/ConfigStore.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/AsciiCase.h"
#include "engine/base/Reports.h"
#include "engine/files/ResFile.h"
#include "engine/files/SceneFiles.h"
#include "platform/files/Folder.h"

namespace {

// The file format has no quoting: these would split or end a line when read back.
bool unsafeInFile(char c) { return c == '=' || c == '\t' || c == '\r' || c == '\n'; }

std::string sanitized(const char* text) {
    std::string out;
    for (; *text; ++text)
        if (!unsafeInFile(*text)) out += *text;
    return out;
}

// A line holding a control byte (other than the tab and the line ends the format splits on) is no
// setting a person or the game wrote: a damaged or binary file's bytes, which saving would keep.
bool holdsControlBytes(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if ((*p < 0x20 && *p != '\t' && *p != '\r' && *p != '\n') || *p == 0x7F) return true;
    return false;
}

// Names compare without regard to ASCII case, as strcasecmp in the C locale does.
std::string folded(const char* key) { return loweredAscii(key); }

// Editors on other systems may start a UTF-8 file with a byte-order mark; it is no part of the key.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Settings files hold a few hundred short lines; a file of many thousands (a script's output pasted
// in) still reads in a moment, one far larger holds every start for as long as it reads.
constexpr uint32_t kMaxSettingsBytes = 8u << 20;

// What stands at the name when it is no readable file of ours is said before the save replaces it,
// so the player learns why what was there is gone from the name (a link's target keeps its bytes).
void sayWhatIsReplaced(const platform::Folder& folder, const std::string& name) {
    const platform::EntryKind kind = folder.kindOf(name);
    if (kind == platform::EntryKind::Missing || kind == platform::EntryKind::Folder) return;
    if (kind != platform::EntryKind::File) {
        reportProblem("Settings: %s stands at \"%s\"; it is replaced by the settings file, and what it names is left as it was.",
                      platform::describeKind(kind), folder.pathOf(name).c_str());
        return;
    }
    const int fd = folder.openRead(name);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    reportProblem("Settings: \"%s\" cannot be read (%s); it is replaced by the settings file.",
                  folder.pathOf(name).c_str(), std::strerror(errno));
}

const ConfigEntry& missingEntry() {
    static const ConfigEntry empty;
    return empty;
}

// Whether the file at the name holds exactly `text` (a file that cannot be read does not). Only a
// regular file is looked at, never through a link: a named pipe in its place would hold the exit
// until someone writes.
bool fileHolds(const platform::Folder& folder, const std::string& name, const std::string& text) {
    std::vector<uint8_t> held;
    return folder.readFile(name, held, text.size()) && held.size() == text.size() &&
           std::equal(held.begin(), held.end(), text.begin(),
                      [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

}  // namespace

ConfigStore::ConfigStore(SceneHost* host) : Resource(host) {}

ConfigStore::~ConfigStore() { clear(); }

void ConfigStore::clear() {
    for (ConfigEntry* e : entries_) delete e;
    entries_.clear();
    entries_.shrink_to_fit();
    cutShort_ = false;
    index_.clear();
}

ConfigEntry* ConfigStore::lookup(const char* key) {
    if (!key) return nullptr;
    const auto it = index_.find(folded(key));
    return it == index_.end() ? nullptr : it->second;
}

void ConfigStore::append(ConfigEntry* entry) {
    if (entries_.size() == entries_.capacity()) ++storageMoves_;
    entries_.push_back(entry);
    index_.emplace(folded(entry->name.toNarrow()), entry);
}

bool ConfigStore::has(const char* key) { return lookup(key) != nullptr; }

const ConfigEntry& ConfigStore::find(const char* key) {
    const ConfigEntry* e = lookup(key);
    return e ? *e : missingEntry();
}

void ConfigStore::create(const char* key, const FixedString& value, bool save) {
    if (!key || lookup(key)) return;
    auto* e = new ConfigEntry;
    e->name.setNarrow(key);
    e->value = value;
    e->save = save ? 1 : 0;
    append(e);
}

void ConfigStore::load(const char* path) {
    if (!path) return;
    ResFile* file = ResFile::openPlain(path, "r");
    if (!file) return;
    // Judged by its size before a line is read: a file this large is no settings file as a whole,
    // and reading all of it would hold every start. Its head is still read, because the game writes
    // its settings there and saves what it read at exit: passing the file over would write the
    // defaults in place of the player's progress.
    const bool tooLarge = file->length() > kMaxSettingsBytes;
    if (tooLarge)
        reportProblem("Settings: \"%s\" is larger than the %u bytes a settings file may hold; only the lines "
                      "within its first %u bytes are read.",
                      path, static_cast<unsigned>(kMaxSettingsBytes), static_cast<unsigned>(kMaxSettingsBytes));
    // Lines longer than the buffer continue as the next line, as the reader always did.
    char line[1024];
    // Looking at the stop flag costs little, but not nothing: every so many lines is enough.
    constexpr unsigned kLinesPerStopCheck = 4096;
    unsigned lines = 0;
    FixedString key;
    FixedString value;
    bool first = true;
    while (file->readLine(line, sizeof line)) {
        if (++lines % kLinesPerStopCheck == 0 && resourceReadsCancelled()) {
            cutShort_ = true;
            break;
        }
        // A line that reaches past the limit is the first of what is not read (a cut line would be
        // taken for a shorter value).
        if (tooLarge && file->position() > kMaxSettingsBytes) break;
        char* text = line;
        if (first && std::strncmp(text, kUtf8Mark, 3) == 0) text += 3;
        first = false;
        if (holdsControlBytes(text)) continue;
        bool keyOnly = false;
        if (!parseConfigLine(text, key, value, &keyOnly)) continue;
        if (ConfigEntry* e = lookup(key.toNarrow())) {
            // A bare name (no '=' after it) would otherwise blank the setting and be saved so.
            if (!keyOnly) e->value = value;
        } else {
            auto* fresh = new ConfigEntry;
            fresh->name = key;
            fresh->value = value;
            fresh->save = defaultSave_;
            append(fresh);
        }
    }
    file->close();
    fileName_.setNarrow(path);
}

std::string ConfigStore::savedText() const {
    std::string text;
    for (ConfigEntry* e : entries_) {
        if (!e->save) continue;
        text += sanitized(e->name.toNarrow());
        text += '=';
        text += sanitized(e->value.toNarrow());
        text += '\n';
    }
    return text;
}

bool ConfigStore::save(const char* path) { return writeText(path, savedText()); }

bool ConfigStore::writeText(const char* path, const std::string& text) {
    return writeText(path, text, platform::Folder::ReplaceSteps{});
}

bool ConfigStore::writeText(const char* path, const std::string& text, const platform::Folder::ReplaceSteps& steps) {
    if (!path || !*path) return false;
    std::string name;
    const platform::Folder folder = platform::Folder::holding(path, name);
    if (!folder.valid()) return false;
    // The file is saved before every catalogue visit and at exit; when it already holds these
    // very bytes, rewriting it would only wait for the disk.
    if (fileHolds(folder, name, text)) return true;
    sayWhatIsReplaced(folder, name);
    // The player's progress lives in this file: a crash mid-write must leave the old one whole, and
    // whatever stands at its name (a link, a pipe, a second name of a file elsewhere) is replaced,
    // never written through.
    return folder.replaceFile(name, text.data(), text.size(), steps);
}

const char* ConfigStore::getString(const char* key) {
    ConfigEntry* e = lookup(key);
    return e ? e->value.toNarrow() : "";
}

bool ConfigStore::getBool(const char* key) { return getInt(key) != 0; }

int ConfigStore::getInt(const char* key) { return parseConfigInt(getString(key)); }

double ConfigStore::getFloat(const char* key) { return parseConfigFloat(getString(key)); }

void ConfigStore::setString(const char* key, const FixedString& value) {
    if (ConfigEntry* e = lookup(key)) e->value = value;
}

void ConfigStore::setBool(const char* key, bool value) { setInt(key, value ? 1 : 0); }

void ConfigStore::setInt(const char* key, int32_t value) {
    if (ConfigEntry* e = lookup(key)) e->value.format("%d", value);
}

void ConfigStore::setFloat(const char* key, float value) {
    if (ConfigEntry* e = lookup(key)) e->value.format("%f", static_cast<double>(value));
}

void ConfigStore::setSave(const char* key, bool save) {
    if (ConfigEntry* e = lookup(key)) e->save = save ? 1 : 0;
}
