// The config store: entries in file order, typed reads and writes, and the crash-safe save.
#include "engine/settings/ConfigStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/AsciiCase.h"
#include "engine/files/ResFile.h"
#include "engine/files/SceneFiles.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"

namespace {

// The file format has no quoting: these would split or end a line when read back.
bool unsafeInFile(char c) { return c == '=' || c == '\t' || c == '\r' || c == '\n'; }

std::string sanitized(const char* text) {
    std::string out;
    for (; *text; ++text)
        if (!unsafeInFile(*text)) out += *text;
    return out;
}

// Names compare without regard to ASCII case, as strcasecmp in the C locale does.
std::string folded(const char* key) { return loweredAscii(key); }

// Editors on other systems may start a UTF-8 file with a byte-order mark; it is no part of the key.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

const ConfigEntry& missingEntry() {
    static const ConfigEntry empty;
    return empty;
}

// Whether the file at path holds exactly `text` (a file that cannot be read does not). Only a
// regular file is looked at: a named pipe in its place would hold the exit until someone writes.
bool fileHolds(const std::string& path, const std::string& text) {
    const int fd = platform::openRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return false;
    }
    std::string held;
    char chunk[4096];
    size_t got = 0;
    while (held.size() <= text.size() && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0) held.append(chunk, got);
    const bool same = !std::ferror(f) && held == text;
    std::fclose(f);
    return same;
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
        char* text = line;
        if (first && std::strncmp(text, kUtf8Mark, 3) == 0) text += 3;
        first = false;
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

bool ConfigStore::save(const char* path) {
    if (!path || !*path) return false;
    std::string text;
    for (ConfigEntry* e : entries_) {
        if (!e->save) continue;
        text += sanitized(e->name.toNarrow());
        text += '=';
        text += sanitized(e->value.toNarrow());
        text += '\n';
    }
    const std::string target = platform::resolvePath(path);
    // The file is saved before every catalogue visit and at exit; when it already holds these
    // very bytes, rewriting it would only wait for the disk.
    if (fileHolds(target, text)) return true;
    // The player's progress lives in this file: a crash mid-write must leave the old one whole.
    // The temporary file is always a new one, so a link or pipe left at its name is never used.
    std::string temp;
    const int fd = platform::createTempBeside(target, ".tmp", platform::TakenName::Replace, temp);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = ok && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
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
