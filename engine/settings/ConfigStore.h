// Named settings held as text, each with a save mark; typing happens only when a value is read
// (parsed) or written (formatted). Read from and written to ".cfg" files of name=value lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/settings/ConfigLine.h"
#include "engine/base/FixedString.h"
#include "engine/scene/Resource.h"
#include "platform/files/Folder.h"

// Names and values are narrow (Latin-1) text of at most FixedString::kMaxChars characters, as the
// engine's texts hold them; kept at their own length, so a file of many short lines costs memory in
// proportion to its bytes.
struct ConfigEntry {
    std::string name;   // compared ignoring ASCII case; never changes once the entry exists
    std::string value;  // the value as text
    uint8_t save = 0;   // written by save() when set
    // Made or set by the game (not only read from a file): kept first when a save must be cut to
    // the size a settings file may hold.
    bool ours = false;
};

class ConfigStore : public Resource {
public:
    explicit ConfigStore(SceneHost* host = nullptr);
    ~ConfigStore() override;
    // The index names the entries in place.
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    int getType() override { return kTypeConfigStore; }

    // Reads a ".cfg" file through the resource lookup (folders, then packs); a file that does not
    // open changes nothing, not even the file name. A stop signal cuts a long file short: the lines
    // read so far are kept and wasCutShort() tells, so that the partial store is not saved over it.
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

    bool has(const char* key);
    // The entry named so, or an empty entry shared by every miss (never written, never listed).
    const ConfigEntry& find(const char* key);
    // Adds the key when absent; an existing key keeps its value and its save mark.
    void create(const char* key, const FixedString& value, bool save);

    const char* getString(const char* key);
    bool getBool(const char* key);
    int getInt(const char* key);
    double getFloat(const char* key);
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
    const ConfigEntry* entry(int i) const { return &entries_[static_cast<size_t>(i)]; }
    // True when a load() since the last clear() stopped before the end of its file (a stop signal came).
    bool wasCutShort() const { return cutShort_; }

private:
    ConfigEntry* lookup(std::string_view key);
    ConfigEntry& append(std::string_view name, std::string_view value, uint8_t save);
    // One line of a file as read (NUL-terminated, changed in place).
    void takeLine(char* line, bool first);

    struct FoldedHash {
        size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    // In file order; a deque, so entries never move and the index can name them in place.
    std::deque<ConfigEntry> entries_;
    bool cutShort_ = false;
    uint8_t defaultSave_ = 0;
    FixedString fileName_;
    // Entries by their name without regard to ASCII case; the keys are the entries' own names, so
    // a file of many lines reads in linear time and holds each name once.
    std::unordered_map<std::string_view, ConfigEntry*, FoldedHash, FoldedEqual> index_;
};
