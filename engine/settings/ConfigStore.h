// Named settings held as text, each with a save mark; typing happens only when a value is read
// (parsed) or written (formatted). Read from and written to ".cfg" files of name=value lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/ConfigIndex.h"
#include "engine/settings/ConfigLine.h"
#include "engine/base/FixedString.h"
#include "engine/scene/Resource.h"
#include "platform/LargeBlocks.h"
#include "platform/files/Folder.h"

class ResFile;

// Names and values are narrow (Latin-1) text of at most FixedString::kMaxChars characters, as the
// engine's texts hold them. One entry as seen from outside: a view of its texts (each ends at a
// terminator, so data() is a C string), valid until the store next changes.
class ConfigEntry {
public:
    ConfigEntry() = default;
    std::string_view name() const { return name_; }  // compared ignoring ASCII case; never changes
    std::string_view value() const { return value_; }
    // Written by save() when set.
    bool save() const { return save_; }
    // Made or set by the game (not only read from a file): kept first when a save must be cut to
    // the size a settings file may hold.
    bool ours() const { return ours_; }

private:
    friend class ConfigStore;
    ConfigEntry(std::string_view name, std::string_view value, bool save, bool ours)
        : name_(name), value_(value), save_(save), ours_(ours) {}
    std::string_view name_ = "";
    std::string_view value_ = "";
    bool save_ = false;
    bool ours_ = false;
};

class ConfigStore : public Resource {
public:
    explicit ConfigStore(SceneHost* host = nullptr);
    ~ConfigStore() override;
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    int getType() override { return kTypeConfigStore; }

    // Reads a ".cfg" file through the resource lookup (folders, then packs); a file that does not
    // open changes nothing, not even the file name. A stop signal cuts a long file short: its bytes
    // are read a megabyte at a time and its lines split a few thousand at a time, and a stop ends
    // the read at the next step (a file of the usual size is read whole). Nothing of the file is
    // then taken, and wasCutShort() tells, so that the partial store is not saved over the file.
    // Of a file larger than kMaxFileBytes only the lines within that many bytes are read (said on a
    // line); nothing past them is read.
    void load(const char* path);
    static constexpr uint32_t kMaxFileBytes = 8u << 20;
    // Writes every entry with its save mark as "name=value\n", through a temporary file that
    // replaces the target only when every write succeeded. False when nothing was written. A text
    // that would pass kMaxFileBytes keeps every entry the game made or set and, in file order, the
    // read ones that still fit: the next load reads no further, and the game's own would be lost.
    bool save(const char* path);
    // save() in two halves, so that the write (which syncs, and so waits on a busy disk) can run
    // away from the store: the text save() writes, and the write of such a text.
    std::string savedText() const;
    static bool writeText(const char* path, const std::string& text);
    // The same with the replacement's sync and rename taken over by the caller (see
    // platform::Folder::ReplaceSteps).
    static bool writeText(const char* path, const std::string& text, const platform::Folder::ReplaceSteps& steps);
    void clear() override;

    bool has(const char* key) const;
    // The entry named so, or an empty one (no name, no save mark) on a miss.
    ConfigEntry find(const char* key) const;
    // Adds the key when absent; an existing key keeps its value and its save mark.
    void create(const char* key, const FixedString& value, bool save);

    // The value's text, valid until the store next changes.
    const char* getString(const char* key) const;
    bool getBool(const char* key) const;
    int getInt(const char* key) const;
    double getFloat(const char* key) const;
    // Setters on a missing key change nothing: only create() and load() add keys.
    void setString(const char* key, const FixedString& value);
    void setBool(const char* key, bool value);
    void setInt(const char* key, int32_t value);
    void setFloat(const char* key, float value);
    void setSave(const char* key, bool save);
    void setDefaultSave(bool save) { defaultSave_ = save ? 1 : 0; }
    bool defaultSave() const { return defaultSave_ != 0; }

    const FixedString& getFileName() const { return fileName_; }
    void setFileName(const FixedString& fileName) { fileName_ = fileName; }

    int count() const { return static_cast<int>(entries_.size()); }
    ConfigEntry entry(int i) const { return view(entries_[static_cast<size_t>(i)]); }
    // True when a load() since the last clear() stopped before the end of its file (a stop signal came).
    bool wasCutShort() const { return cutShort_; }

private:
    // One entry: where its texts stand in text_. Each text is followed by a terminator; the value's
    // run may hold up to valueRoom bytes, so a value set again no longer than that is written in
    // place.
    struct Slot {
        uint32_t name;
        uint32_t value;
        uint16_t nameLength;
        uint16_t valueLength;
        uint16_t valueRoom;
        uint8_t save;
        uint8_t flags;
    };
    static constexpr uint8_t kOurs = 1;
    // Neither text holds a byte the file format cannot carry, so the save copies both as they are.
    static constexpr uint8_t kPlain = 2;
    // Only while a file's lines are filed: the line named an entry again and goes.
    static constexpr uint8_t kGone = 4;

    ConfigEntry view(const Slot& s) const;
    std::string_view nameOf(const Slot& s) const { return {text_.data() + s.name, s.nameLength}; }
    std::string_view valueOf(const Slot& s) const { return {text_.data() + s.value, s.valueLength}; }
    // By a name already held to the engine's text length, and its hash.
    uint32_t lookup(std::string_view key, uint32_t hash) const;
    Slot* lookup(const char* key);
    const Slot* lookup(const char* key) const;
    // Copies `text` and a terminator to the end of text_; answers where it stands.
    uint32_t keep(std::string_view text);
    Slot& append(uint32_t name, size_t nameLength, uint32_t value, size_t valueLength, uint8_t save, uint32_t hash);
    void setValue(Slot& s, std::string_view value);
    // Reads up to `want` bytes of the file into text_ from `start`; answers the bytes read, or
    // nothing when a stop signal came meanwhile.
    bool readInto(ResFile& file, size_t start, size_t want, size_t& got);
    // One line as read (`n` bytes, a terminator after them), split in place into a name and a value held to the
    // engine's text length; false for a line that holds no setting.
    struct Line {
        std::string_view key;
        std::string_view value;
        bool keyOnly = false;
        uint32_t hash = 0;
    };
    static bool splitLine(char* line, size_t n, bool first, Line& out);
    // The lines of one file as split, before they are filed: each one's name hash in file order,
    // and the entry numbers (in order) of those that hold a name alone.
    struct Split {
        std::vector<uint32_t, platform::LargeBlockAllocator<uint32_t>> hashes;
        std::vector<uint32_t> bare;
    };
    // Keeps a split line as a new entry, not yet filed in the index. Lines still in the file's
    // bytes are kept where they stand; others (a line copied out) are copied into text_.
    void record(const Line& line, bool inText, Split& split);
    // Splits and keeps the lines of the file's bytes text_[start, end) (`more`: the file goes on
    // past them); false when a stop signal came meanwhile.
    bool splitLines(size_t start, size_t end, bool more, Split& split);
    // Files the entries kept from `base` on; those naming an entry again hand it their value
    // (a bare name excepted) and go. False when a stop signal came meanwhile: the index and the
    // entries before `base` are then as they were.
    bool fileLines(size_t base, Split& split);

    // Every name and value, one after another, in one block: the bytes of each file read (its
    // lines split in place), then texts the game sets. Entries name their texts by offset, so the
    // block may grow and move.
    std::vector<char, platform::LargeBlockAllocator<char>> text_;
    // In file order.
    std::vector<Slot, platform::LargeBlockAllocator<Slot>> entries_;
    ConfigIndex index_;
    bool cutShort_ = false;
    uint8_t defaultSave_ = 0;
    FixedString fileName_;
};
