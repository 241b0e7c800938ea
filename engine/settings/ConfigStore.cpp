// The config store: entries in file order, typed reads and writes, and the crash-safe save.
#include "engine/settings/ConfigStore.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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

// Editors on other systems may start a UTF-8 file with a byte-order mark; it is no part of the key.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Held as the engine's texts hold them: a longer name or value is cut.
std::string_view held(std::string_view text) {
    return text.substr(0, std::min<size_t>(text.size(), FixedString::kMaxChars));
}

// The lines of a settings file as its reader always took them: each up to and including its line
// feed, at most kLineBytes - 1 bytes (a longer line goes on as the next), read in large blocks so a
// file of many short lines costs no call per line. Nothing past `limit` bytes is read beyond the
// line that crosses it.
class SettingsLines {
public:
    static constexpr size_t kLineBytes = 1024;

    SettingsLines(ResFile& file, uint64_t limit) : file_(file), limit_(limit) {}

    // The next line into `line` (terminated; it may hold NUL bytes of its own), with the file's
    // offset after it in `end`; false at the end.
    bool next(char (&line)[kLineBytes], uint64_t& end) {
        size_t n = 0;
        while (n < kLineBytes - 1) {
            if (at_ == have_ && !fill()) break;
            const size_t room = std::min(kLineBytes - 1 - n, have_ - at_);
            const void* feed = std::memchr(block_.data() + at_, '\n', room);
            const size_t take = feed ? static_cast<size_t>(static_cast<const char*>(feed) - (block_.data() + at_)) + 1 : room;
            std::memcpy(line + n, block_.data() + at_, take);
            n += take;
            at_ += take;
            consumed_ += take;
            if (feed) break;
        }
        line[n] = 0;
        end = consumed_;
        return n > 0;
    }

private:
    bool fill() {
        // A line may cross the limit by a line's length at most; nothing further is read.
        const uint64_t readable = limit_ + kLineBytes;
        if (consumed_ >= readable) return false;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(block_.size(), readable - consumed_));
        have_ = file_.read(block_.data(), 1, want);
        at_ = 0;
        return have_ > 0;
    }

    ResFile& file_;
    uint64_t limit_;
    std::vector<char> block_ = std::vector<char>(64 * 1024);
    size_t at_ = 0;
    size_t have_ = 0;
    uint64_t consumed_ = 0;
};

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

size_t ConfigStore::FoldedHash::operator()(std::string_view name) const {
    // FNV-1a over the folded bytes.
    uint64_t h = 1469598103934665603ull;
    for (char c : name) h = (h ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool ConfigStore::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

void ConfigStore::clear() {
    // Given back whole, not kept for the next load: a file of many lines left its memory here.
    index_ = {};
    entries_ = {};
    cutShort_ = false;
}

ConfigEntry* ConfigStore::lookup(std::string_view key) {
    const auto it = index_.find(held(key));
    return it == index_.end() ? nullptr : it->second;
}

ConfigEntry& ConfigStore::append(std::string_view name, std::string_view value, uint8_t save) {
    ConfigEntry& e = entries_.emplace_back();
    e.name = held(name);
    e.value = held(value);
    e.save = save;
    index_.emplace(std::string_view(e.name), &e);
    return e;
}

bool ConfigStore::has(const char* key) { return key && lookup(key) != nullptr; }

const ConfigEntry& ConfigStore::find(const char* key) {
    const ConfigEntry* e = key ? lookup(key) : nullptr;
    return e ? *e : missingEntry();
}

void ConfigStore::create(const char* key, const FixedString& value, bool save) {
    if (!key || lookup(key)) return;
    FixedString text = value;
    append(key, text.toNarrow(), save ? 1 : 0).ours = true;
}

void ConfigStore::takeLine(char* line, bool first) {
    char* text = line;
    if (first && std::strncmp(text, kUtf8Mark, 3) == 0) text += 3;
    if (holdsControlBytes(text)) return;
    bool keyOnly = false;
    std::string_view key;
    std::string_view value;
    if (!splitConfigLine(text, key, value, &keyOnly)) return;
    if (ConfigEntry* e = lookup(key)) {
        // A bare name (no '=' after it) would otherwise blank the setting and be saved so.
        if (!keyOnly) e->value = held(value);
    } else {
        append(key, value, defaultSave_);
    }
}

void ConfigStore::load(const char* path) {
    if (!path) return;
    ResFile* file = ResFile::openPlain(path, "r");
    if (!file) return;
    // Judged by its size before a line is read: a file this large is no settings file as a whole,
    // and reading all of it would hold every start. Its head is still read, because the game writes
    // its settings there and saves what it read at exit: passing the file over would write the
    // defaults in place of the player's progress.
    const bool tooLarge = file->length() > kMaxFileBytes;
    if (tooLarge)
        reportProblem("Settings: \"%s\" is larger than the %u bytes a settings file may hold; only the lines "
                      "within its first %u bytes are read.",
                      path, static_cast<unsigned>(kMaxFileBytes), static_cast<unsigned>(kMaxFileBytes));
    SettingsLines lines(*file, kMaxFileBytes);
    char line[SettingsLines::kLineBytes];
    // Looking at the stop flag costs little, but not nothing: every so many lines is enough, a
    // few hundred microseconds of reading.
    constexpr unsigned kLinesPerStopCheck = 4096;
    unsigned count = 0;
    uint64_t end = 0;
    while (lines.next(line, end)) {
        if (++count % kLinesPerStopCheck == 0 && resourceReadsCancelled()) {
            cutShort_ = true;
            break;
        }
        // A line that reaches past the limit is the first of what is not read (a cut line would be
        // taken for a shorter value).
        if (end > kMaxFileBytes) break;
        takeLine(line, count == 1);
    }
    file->close();
    fileName_.setNarrow(path);
}

std::string ConfigStore::savedText() const {
    const auto line = [](const ConfigEntry& e) {
        return sanitized(e.name.c_str()) + '=' + sanitized(e.value.c_str()) + '\n';
    };
    size_t whole = 0, ours = 0;
    for (const ConfigEntry& e : entries_) {
        if (!e.save) continue;
        const size_t n = line(e).size();
        whole += n;
        if (e.ours) ours += n;
    }
    // Room for the lines only read from the file, once the game's own are counted.
    size_t room = whole <= kMaxFileBytes ? whole : (ours < kMaxFileBytes ? kMaxFileBytes - ours : 0);
    size_t left = 0;
    std::string text;
    text.reserve(std::min<size_t>(whole, kMaxFileBytes));
    for (const ConfigEntry& e : entries_) {
        if (!e.save) continue;
        const std::string l = line(e);
        if (!e.ours) {
            if (l.size() > room) {
                ++left;
                continue;
            }
            room -= l.size();
        }
        text += l;
    }
    if (left)
        reportProblem("Settings: %zu settings read from the file are not saved, so that the file stays within the %u "
                      "bytes the game reads back.",
                      left, static_cast<unsigned>(kMaxFileBytes));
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
    ConfigEntry* e = key ? lookup(key) : nullptr;
    return e ? e->value.c_str() : "";
}

bool ConfigStore::getBool(const char* key) { return getInt(key) != 0; }

int ConfigStore::getInt(const char* key) { return parseConfigInt(getString(key)); }

double ConfigStore::getFloat(const char* key) { return parseConfigFloat(getString(key)); }

void ConfigStore::setString(const char* key, const FixedString& value) {
    if (ConfigEntry* e = key ? lookup(key) : nullptr) {
        e->ours = true;
        FixedString text = value;
        e->value = text.toNarrow();
    }
}

void ConfigStore::setBool(const char* key, bool value) { setInt(key, value ? 1 : 0); }

void ConfigStore::setInt(const char* key, int32_t value) {
    if (ConfigEntry* e = key ? lookup(key) : nullptr) {
        e->ours = true;
        e->value = std::to_string(value);
    }
}

void ConfigStore::setFloat(const char* key, float value) {
    if (ConfigEntry* e = key ? lookup(key) : nullptr) {
        e->ours = true;
        char text[FixedString::kUnits];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        e->value = text;
    }
}

void ConfigStore::setSave(const char* key, bool save) {
    if (ConfigEntry* e = key ? lookup(key) : nullptr) {
        e->ours = true;
        e->save = save ? 1 : 0;
    }
}
