// The config store: entries in file order over one block of text, typed reads and writes, and the
// crash-safe save.
#include "engine/settings/ConfigStore.h"

#include <emmintrin.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Reports.h"
#include "engine/files/ResFile.h"
#include "engine/files/SceneFiles.h"
#include "platform/files/Folder.h"

namespace {

// The file format has no quoting: these would split or end a line when read back.
bool unsafeInFile(char c) { return c == '=' || c == '\t' || c == '\r' || c == '\n'; }

// A line holding a control byte (other than the tab and the line ends the format splits on) is no
// setting a person or the game wrote: a damaged or binary file's bytes, which saving would keep.
// Answers the line's length as a C string (up to a NUL byte of its own), or npos for such a line.
size_t settingBytes(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7F) continue;
        if (c == 0) return i;
        if (c != '\t' && c != '\r' && c != '\n') return std::string_view::npos;
    }
    return n;
}

// How the bytes of a line of the usual form, "name=value" and its line feed, stand: where its '='
// and its line feed are. Such a line holds one '=', after its first byte, and no blank or control
// byte; what the full split makes of it is then plain (see splitConfigLine).
struct PlainLine {
    unsigned equals;
    unsigned feed;
};

// Looks at up to 64 bytes at `p` (`room` of them may be read), 16 at a time: true, with where its
// bytes stand, when a line of the usual form ends there.
bool findPlainLine(const char* p, size_t room, PlainLine& out) {
    uint64_t feeds = 0, equals = 0, odd = 0;
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i equal = _mm_set1_epi8('=');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i del = _mm_set1_epi8(0x7F);
    for (unsigned at = 0; at < 64 && at + 16 <= room && !feeds; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const auto bits = [at](__m128i m) { return uint64_t(unsigned(_mm_movemask_epi8(m))) << at; };
        feeds |= bits(_mm_cmpeq_epi8(v, feed));
        equals |= bits(_mm_cmpeq_epi8(v, equal));
        // Up to the blank (every control byte, the line feed too), and the delete.
        odd |= bits(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, blank), v), _mm_cmpeq_epi8(v, del)));
    }
    if (!feeds) return false;
    const unsigned end = static_cast<unsigned>(__builtin_ctzll(feeds));
    const uint64_t before = (uint64_t(1) << end) - 1;  // a line feed is never the 64th byte's
    equals &= before;
    // One '=', and not the first byte.
    if ((odd & before) || !equals || (equals & 1) || equals != (equals & (0 - equals))) return false;
    out.equals = static_cast<unsigned>(__builtin_ctzll(equals));
    out.feed = end;
    return true;
}

// Editors on other systems may start a UTF-8 file with a byte-order mark; it is no part of the key.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Held as the engine's texts hold them: a longer name or value is cut.
std::string_view held(std::string_view text) {
    return text.substr(0, std::min<size_t>(text.size(), FixedString::kMaxChars));
}

// Looking at the stop flag costs little, but not nothing: every so many lines is enough, a few
// hundred microseconds of reading. A file of fewer lines is read whole.
constexpr unsigned kLinesPerStopCheck = 4096;

// The longest line the reader takes, with its line feed: a longer line goes on as the next.
constexpr size_t kLineBytes = 1023;

// How many bytes of `text` a save keeps (the rest the format cannot carry).
size_t savedLength(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += unsafeInFile(c) ? 0 : 1;
    return n;
}

bool plainText(std::string_view text) { return savedLength(text) == text.size(); }

char* copySaved(char* out, std::string_view text, bool plain) {
    if (plain) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    for (char c : text)
        if (!unsafeInFile(c)) *out++ = c;
    return out;
}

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
    // Given back whole, not kept for the next load: a file of many lines left its memory here.
    text_ = {};
    entries_ = {};
    index_.clear();
    cutShort_ = false;
}

ConfigEntry ConfigStore::view(const Slot& s) const {
    return ConfigEntry(nameOf(s), valueOf(s), s.save != 0, (s.flags & kOurs) != 0);
}

uint32_t ConfigStore::lookup(std::string_view key, uint32_t hash) const {
    return index_.find(key, hash, [this](uint32_t n) { return nameOf(entries_[n]); });
}

const ConfigStore::Slot* ConfigStore::lookup(const char* key) const {
    if (!key) return nullptr;
    const std::string_view name = held(key);
    const uint32_t n = lookup(name, ConfigIndex::hashOf(name));
    return n == ConfigIndex::kNone ? nullptr : &entries_[n];
}

ConfigStore::Slot* ConfigStore::lookup(const char* key) {
    return const_cast<Slot*>(static_cast<const ConfigStore*>(this)->lookup(key));
}

uint32_t ConfigStore::keep(std::string_view text) {
    const size_t at = text_.size();
    // Entries name their texts by 32-bit offsets; loads refuse a file that would pass them, so
    // only the game's own texts could, and 4 GiB of settings is memory the program does not have.
    if (at + text.size() + 1 > UINT32_MAX) std::abort();
    text_.insert(text_.end(), text.begin(), text.end());
    text_.push_back(0);
    return static_cast<uint32_t>(at);
}

ConfigStore::Slot& ConfigStore::append(uint32_t name, size_t nameLength, uint32_t value, size_t valueLength,
                                       uint8_t save, uint32_t hash) {
    const auto length = [](size_t n) { return static_cast<uint16_t>(n); };
    entries_.push_back(Slot{name, value, length(nameLength), length(valueLength), length(valueLength), save, kPlain});
    index_.add(hash, static_cast<uint32_t>(entries_.size() - 1));
    return entries_.back();
}

void ConfigStore::setValue(Slot& s, std::string_view value) {
    value = held(value);
    if (value.size() > s.valueRoom) {
        // A value that outgrows its run moves to a new one with room to spare, so a value set
        // again and again takes a few runs at most, never one per change.
        const size_t room = std::max(value.size(), std::min<size_t>(FixedString::kMaxChars, std::max<size_t>(16, 2u * s.valueRoom)));
        s.value = keep(std::string(room, '\0'));
        s.valueRoom = static_cast<uint16_t>(room);
    }
    char* run = text_.data() + s.value;
    std::memmove(run, value.data(), value.size());
    run[value.size()] = 0;
    s.valueLength = static_cast<uint16_t>(value.size());
    s.flags = static_cast<uint8_t>(s.flags | kOurs);
    if (plainText(nameOf(s)) && plainText(value))
        s.flags = static_cast<uint8_t>(s.flags | kPlain);
    else
        s.flags = static_cast<uint8_t>(s.flags & ~kPlain);
}

bool ConfigStore::has(const char* key) const { return lookup(key) != nullptr; }

ConfigEntry ConfigStore::find(const char* key) const {
    const Slot* s = lookup(key);
    return s ? view(*s) : ConfigEntry();
}

void ConfigStore::create(const char* key, const FixedString& value, bool save) {
    if (!key || lookup(key)) return;
    FixedString text = value;
    const std::string_view name = held(key);
    const uint32_t at = keep(name);
    Slot& s = append(at, name.size(), at + static_cast<uint32_t>(name.size()), 0, save ? 1 : 0, ConfigIndex::hashOf(name));
    s.valueRoom = 0;
    setValue(s, text.toNarrow());
}

bool ConfigStore::splitLine(char* line, size_t n, bool first, Line& out) {
    n = settingBytes(line, n);
    if (n == std::string_view::npos) return false;
    char* text = line;
    if (first && n >= 3 && std::memcmp(text, kUtf8Mark, 3) == 0) {
        text += 3;
        n -= 3;
    }
    if (!splitConfigLine(text, n, out.key, out.value, &out.keyOnly)) return false;
    out.key = held(out.key);
    out.value = held(out.value);
    out.hash = ConfigIndex::hashOf(out.key);
    return true;
}

void ConfigStore::record(const Line& line, bool inText, Split& split) {
    // Where the texts are to stand: where they are, ended at the length they are held to, or
    // (a line read apart from the file's bytes) copied to the end of the store's text.
    const auto place = [&](std::string_view t) {
        if (!inText) return keep(t);
        const size_t at = static_cast<size_t>(t.data() - text_.data());
        text_[at + t.size()] = 0;
        return static_cast<uint32_t>(at);
    };
    const uint32_t name = place(line.key);
    const uint32_t value = place(line.value);
    if (line.keyOnly) split.bare.push_back(static_cast<uint32_t>(entries_.size()));
    const auto length = [](size_t n) { return static_cast<uint16_t>(n); };
    entries_.push_back(Slot{name, value, length(line.key.size()), length(line.value.size()), length(line.value.size()),
                            defaultSave_, kPlain});
    split.hashes.push_back(line.hash);
}

bool ConfigStore::splitLines(size_t start, size_t end, bool more, Split& split) {
    unsigned count = 0;
    for (size_t at = start; at < end;) {
        char* const base = text_.data();
        Line line;
        PlainLine plain;
        // Most lines are of the usual form, split in one look (not the first, which may start
        // with a byte-order mark).
        if (count > 0 && findPlainLine(base + at, end - at, plain)) {
            if (++count % kLinesPerStopCheck == 0 && resourceReadsCancelled()) return false;
            base[at + plain.equals] = 0;
            base[at + plain.feed] = 0;
            line.key = std::string_view(base + at, plain.equals);
            line.value = std::string_view(base + at + plain.equals + 1, plain.feed - plain.equals - 1);
            line.hash = plain.equals < 16 ? ConfigIndex::hashOfShort(line.key.data(), line.key.size())
                                          : ConfigIndex::hashOf(line.key);
            record(line, true, split);
            at += plain.feed + 1;
            continue;
        }
        const size_t room = std::min(kLineBytes, end - at);
        const void* feed = std::memchr(base + at, '\n', room);
        const size_t next = feed ? static_cast<size_t>(static_cast<const char*>(feed) - base) + 1 : at + room;
        // A line that goes on past the limit is the first of what is not read (a cut line would
        // be taken for a shorter value).
        if (!feed && next == end && more && room < kLineBytes) break;
        if (++count % kLinesPerStopCheck == 0 && resourceReadsCancelled()) return false;
        if (feed || next == end) {
            // Ended by its line feed (the split drops it anyway) or by the file's end.
            if (feed) base[next - 1] = 0;
            if (splitLine(base + at, next - at - (feed ? 1 : 0), count == 1, line)) record(line, true, split);
        } else {
            // A line cut at the longest a line may be: its last byte is the next line's first, so
            // this one is split apart from the file's bytes and copied into the store's text.
            char copy[kLineBytes + 1];
            std::memcpy(copy, base + at, room);
            copy[room] = 0;
            if (splitLine(copy, room, count == 1, line)) record(line, false, split);
        }
        at = next;
    }
    return true;
}

bool ConfigStore::fileLines(size_t base, Split& split) {
    size_t gone = 0;
    // Entries from before this file that it sets, as they were: a stop signal puts them back.
    std::vector<std::pair<uint32_t, Slot>> before;
    const auto same = [this](uint32_t a, uint32_t b) {
        return ConfigIndex::sameName(nameOf(entries_[a]), nameOf(entries_[b]));
    };
    // A name read again: the entry it names takes the later value, and the line's own entry goes.
    const auto found = [&](uint32_t line, uint32_t named) {
        Slot& again = entries_[line];
        again.flags = static_cast<uint8_t>(again.flags | kGone);
        ++gone;
        // A bare name (no '=' after it) would otherwise blank the setting and be saved so.
        if (std::binary_search(split.bare.begin(), split.bare.end(), line)) return;
        Slot& s = entries_[named];
        if (named < base) before.emplace_back(named, s);
        s.value = again.value;
        s.valueLength = s.valueRoom = again.valueLength;
        // A read value is plain, and the name was before.
        if (plainText(nameOf(s))) s.flags = static_cast<uint8_t>(s.flags | kPlain);
    };
    const bool longFile = entries_.size() - base >= kLinesPerStopCheck;
    if (!index_.fileAll(split.hashes.data(), static_cast<uint32_t>(base), entries_.size() - base, same, found,
                        [longFile] { return longFile && resourceReadsCancelled(); })) {
        // Latest first, so an entry set twice ends as it was before both.
        for (auto it = before.rbegin(); it != before.rend(); ++it) entries_[it->first] = it->second;
        return false;
    }
    if (gone == 0) return true;
    // The entries left close up in file order; the hashes' room, no longer needed, takes their
    // new numbers.
    uint32_t* const renumbered = split.hashes.data();
    size_t kept = base;
    for (size_t i = base; i < entries_.size(); ++i) {
        renumbered[i - base] = static_cast<uint32_t>(kept);
        if (!(entries_[i].flags & kGone)) entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
    index_.renumber(static_cast<uint32_t>(base), renumbered);
    return true;
}

bool ConfigStore::readInto(ResFile& file, size_t start, size_t want, size_t& got) {
    // In blocks, so that a stop signal is answered between them however slow the disk. It is
    // looked at only between blocks: a settings file of the usual size is read whole even on the
    // way out, so that the exit still saves what the player had.
    constexpr size_t kBlock = size_t(1) << 20;
    got = 0;
    while (got < want) {
        const size_t ask = std::min(kBlock, want - got);
        const size_t n = file.read(text_.data() + start + got, 1, ask);
        got += n;
        if (n < ask) break;  // the file's end
        // The last byte asked for only tells whether the file goes on.
        if (got + 1 < want && resourceReadsCancelled()) return false;
    }
    return true;
}

void ConfigStore::load(const char* path) {
    if (!path) return;
    ResFile* file = ResFile::openPlain(path, "r");
    if (!file) return;
    fileName_.setNarrow(path);
    // Judged by its size before a line is read: a file this large is no settings file as a whole,
    // and reading all of it would hold every start. Its head is still read, because the game writes
    // its settings there and saves what it read at exit: passing the file over would write the
    // defaults in place of the player's progress.
    const bool tooLarge = file->length() > kMaxFileBytes;
    if (tooLarge)
        reportProblem("Settings: \"%s\" is larger than the %u bytes a settings file may hold; only the lines "
                      "within its first %u bytes are read.",
                      path, static_cast<unsigned>(kMaxFileBytes), static_cast<unsigned>(kMaxFileBytes));
    const size_t limit = std::min<size_t>(file->length(), kMaxFileBytes);
    const size_t start = text_.size();
    if (start + limit + 2 > UINT32_MAX) {
        reportProblem("Settings: \"%s\" is not read: the settings read before it fill the store.", path);
        file->close();
        return;
    }
    // The file's bytes become the store's text: every line is split where it stands, and the
    // entries name their texts there. One byte past the limit tells whether the file goes on; one
    // more ends the last line.
    text_.resize(start + limit + 2);
    size_t got = 0;
    const bool whole = readInto(*file, start, limit + 1, got);
    file->close();
    if (!whole) {
        // A stop signal came: nothing of this file is taken, and the store is no whole picture of it.
        text_.resize(start);
        cutShort_ = true;
        return;
    }
    const bool more = got > limit;
    const size_t end = start + std::min(got, limit);
    text_.resize(end + 1);
    text_[end] = 0;
    // Lines are split and kept in file order first, then filed in the index all at once (see
    // ConfigIndex::fileAll): one by one, each would wait on memory for its cell.
    // Room for every line as a new entry (a setting's line holds at least two bytes, but the last),
    // so that the entries never move while the file is read: reserved pages that the lines do
    // not reach cost no memory.
    const size_t base = entries_.size();
    const size_t most = (end - start) / 2 + 2;
    Split split;
    entries_.reserve(base + most);
    split.hashes.reserve(most);
    if (!splitLines(start, end, more, split) || !fileLines(base, split)) {
        // A stop signal came: nothing of this file is taken, as when it comes during the read.
        entries_.resize(base);
        text_.resize(start);
        cutShort_ = true;
    }
}

std::string ConfigStore::savedText() const {
    const auto lineLength = [this](const Slot& e) {
        if (e.flags & kPlain) return size_t(e.nameLength) + e.valueLength + 2;
        return savedLength(nameOf(e)) + savedLength(valueOf(e)) + 2;
    };
    size_t whole = 0, ours = 0;
    for (const Slot& e : entries_) {
        if (!e.save) continue;
        const size_t n = lineLength(e);
        whole += n;
        if (e.flags & kOurs) ours += n;
    }
    // Room for the lines only read from the file, once the game's own are counted.
    size_t room = whole <= kMaxFileBytes ? whole : (ours < kMaxFileBytes ? kMaxFileBytes - ours : 0);
    size_t left = 0;
    std::string text(whole, '\0');
    char* out = text.data();
    for (const Slot& e : entries_) {
        if (!e.save) continue;
        if (!(e.flags & kOurs)) {
            const size_t n = lineLength(e);
            if (n > room) {
                ++left;
                continue;
            }
            room -= n;
        }
        const bool plain = (e.flags & kPlain) != 0;
        out = copySaved(out, nameOf(e), plain);
        *out++ = '=';
        out = copySaved(out, valueOf(e), plain);
        *out++ = '\n';
    }
    text.resize(static_cast<size_t>(out - text.data()));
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

const char* ConfigStore::getString(const char* key) const {
    const Slot* s = lookup(key);
    return s ? text_.data() + s->value : "";
}

bool ConfigStore::getBool(const char* key) const { return getInt(key) != 0; }

int ConfigStore::getInt(const char* key) const { return parseConfigInt(getString(key)); }

double ConfigStore::getFloat(const char* key) const { return parseConfigFloat(getString(key)); }

void ConfigStore::setString(const char* key, const FixedString& value) {
    if (Slot* s = lookup(key)) {
        FixedString text = value;
        setValue(*s, text.toNarrow());
    }
}

void ConfigStore::setBool(const char* key, bool value) { setInt(key, value ? 1 : 0); }

void ConfigStore::setInt(const char* key, int32_t value) {
    if (Slot* s = lookup(key)) setValue(*s, std::to_string(value));
}

void ConfigStore::setFloat(const char* key, float value) {
    if (Slot* s = lookup(key)) {
        char text[FixedString::kUnits];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        setValue(*s, text);
    }
}

void ConfigStore::setSave(const char* key, bool save) {
    if (Slot* s = lookup(key)) {
        s->flags = static_cast<uint8_t>(s->flags | kOurs);
        s->save = save ? 1 : 0;
    }
}
