// Resource files: a window (start offset and length) on a stream, so that loaders read a packed
// entry exactly as they read a loose file; and the set of mounted ".apk" packs with the one lookup
// that finds every resource: base folder, numbered folders, then packs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/files/CheckedPacks.h"
#include "engine/files/PackFile.h"

class PackSet;
struct stat;

class ResFile {
public:
    ResFile(const ResFile&) = delete;
    ResFile& operator=(const ResFile&) = delete;

    // Lookups through the engine's packs (an empty set when no engine exists). `open` puts the
    // base folder before the name ("/sprites/a.spr"); `openPlain` uses the name as given
    // ("user.cfg", "Pelmo/brask.cfg").
    static ResFile* open(const char* name, const char* mode);
    static ResFile* openPlain(const char* name, const char* mode);
    static bool exists(const char* name);

    // Items read; 0 once the position has reached the end of the window.
    size_t read(void* buffer, size_t itemSize, size_t count);
    // One line as the runtime's line reader gives it, or null at the end.
    char* readLine(char* buffer, int size);
    // Formats into a 256-byte buffer and writes that; answers the bytes written.
    int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The runtime's formatted reader, bounded by the window; answers the conversions made or EOF.
    int scanf(const char* fmt, ...) __attribute__((format(scanf, 2, 3)));
    uint32_t remaining() const;
    bool atEnd() const;
    uint32_t position() const;
    uint32_t offset() const { return offset_; }
    uint32_t length() const { return length_; }
    const char* name() const { return name_.c_str(); }
    const char* packName() const { return packName_.c_str(); }
    bool inPack() const { return inPack_; }
    bool isOpen() const { return open_; }
    // The stream behind the window; reads through it never leave the window.
    std::FILE* stream() const { return stream_; }
    // Closes the stream, leaves the open list and frees the file: the pointer is dead afterwards.
    void close();

private:
    friend class PackSet;
    ResFile() = default;
    ~ResFile();

    std::string name_;
    std::string packName_;
    uint32_t offset_ = 0;
    uint32_t length_ = 0;
    bool open_ = false;
    bool inPack_ = false;
    std::FILE* stream_ = nullptr;
    PackSet* owner_ = nullptr;
};

class PackSet {
public:
    // A mounted pack's open file, shared by the mount and every entry read from it: entries read
    // at their own positions through its descriptor, and it closes when the last of them lets go.
    class PackHandle {
    public:
        explicit PackHandle(std::FILE* file) : file_(file) {}
        ~PackHandle();
        PackHandle(const PackHandle&) = delete;
        PackHandle& operator=(const PackHandle&) = delete;
        int fd() const { return fileno(file_); }

    private:
        std::FILE* file_;
    };

    // Told about a pack entry whose bytes fail their check (cut short, or not matching their
    // CRC-32): the pack's file name and what is wrong ("entry <name> is cut short"). The lookup
    // answers null either way; the game ends the run with its one message about the pack.
    using DamageHandler = void (*)(const char* packFile, const char* why);

    static constexpr int kMaxPacks = 32;    // pack numbers 0 to 31, every one tried
    static constexpr int kMaxFolders = 32;  // numbered folders 0 to 31

    PackSet();
    PackSet(const PackSet&) = delete;
    PackSet& operator=(const PackSet&) = delete;
    ~PackSet();

    // The set handed over by the process's engine, or an empty one with no base folder.
    static PackSet& current();
    // Null takes the set back; the engine hands its own over when it becomes the process's engine.
    static void setCurrent(PackSet* set);
    // For every set of the process; null: a damaged entry is only a debug line and a failed lookup.
    static void setDamageHandler(DamageHandler handler);
    // Entries are checked against their CRC-32 as they are opened; a benchmark switches the check
    // off to measure what it costs.
    static void setEntryChecks(bool on);
    // Where the record of entries already checked is kept between runs (checked::recordPath()), for
    // every set of the process; empty (the default) keeps none, so every entry is checked at every
    // start. With a record, an entry that passed its check is served unchecked while its pack is
    // unchanged; the record is read at each mount and written when the packs are unmounted (or the
    // run ends, saveCheckRecord).
    static void setCheckRecord(const std::string& path);
    // Bytes of pack entries this set has checked against their CRC-32: the work a record spares.
    uint64_t crcCheckedBytes() const { return crcCheckedBytes_; }

    // What the lookup's listing of the loose roots sees, replaceable by tests: the parent folder's
    // status (a test gives it a file system's whole-second times) and the real-time clock, which
    // also tells whether a pack's last change is settled enough to keep its passed checks.
    struct FolderProbe {
        int (*status)(const char* path, struct stat* out);
        int64_t (*nowNanoseconds)();
    };
    // For every set of the process; null restores the real calls.
    static void setFolderProbe(const FolderProbe* probe);
    // How often this set's lookups listed the loose roots' parent folder: the work its kept
    // listing spares.
    uint64_t folderListings() const;

    // Mounts "<shortName><n>.apk" for n = 0 to 31 from the working folder and sets the base folder.
    // A damaged pack is skipped with a debug line and noted in `refused()`; the others still mount.
    void mount(const char* shortName);
    // A pack that is there but did not mount, and why ("is damaged: <reason>", "is not a file",
    // "cannot be read: <reason>").
    struct Refusal {
        std::string fileName;
        std::string why;
        int number;  // n of "<shortName><n>.apk": where the pack stands in the lookup's order
    };
    // The packs the last mount found there and refused, in number order.
    const std::vector<Refusal>& refused() const { return refused_; }
    // Closes every pack, then every resource file still open.
    void unmountAll();
    // Writes the record of passed checks as the unmount does, the packs staying mounted: for a
    // run whose end leaves the unmount to the process's end. Nothing is written when no entry
    // passed since the record was read.
    void saveCheckRecord();
    // Whether `fileName` is a pack that mounts; false with what is wrong with it in `why`
    // ("is missing", "is not a file", "is damaged: <reason>").
    static bool check(const std::string& fileName, std::string& why);

    // Folder + name, then folder + 0..31 + name, then the packs' entries (key folder + name,
    // compared without case). Answers a new open file on the open list, or null.
    ResFile* lookup(const char* folder, const char* name, const char* mode);
    ResFile* open(const char* name, const char* mode) { return lookup(base_.c_str(), name, mode); }
    ResFile* openPlain(const char* name, const char* mode) { return lookup("", name, mode); }
    bool exists(const char* name);
    // Where the lookup finds `name` (a typed path, as `exists` takes it) without reading it: true
    // with the number of the pack whose entry answers in `packNumber`, or -1 there for a loose file.
    bool findSource(const char* name, int& packNumber);
    // The whole of what the lookup (as `lookup`) finds, read into `out`. A packed entry is read
    // straight into `out` and checked there, so a loader gets the very bytes that were checked with
    // no buffer between. False when nothing holds it or, for an entry whose check fails (the
    // damage handler told), with `out` empty.
    bool readWhole(const char* folder, const char* name, std::vector<uint8_t>& out);
    // The path a loader can open for `name`: the loose file, the numbered folder's file, or
    // "<pack file>/<entry>" for a packed one. False when nothing holds it.
    bool resolvePath(const char* name, std::string& out);

    const char* baseFolder() const { return base_.c_str(); }
    int packCount() const { return static_cast<int>(packs_.size()); }
    int openCount() const { return static_cast<int>(open_.size()); }
    const std::string& packFileName(int i) const { return packs_[i]->fileName; }

private:
    friend class ResFile;
    struct Pack {
        std::string fileName;
        int number = 0;
        std::shared_ptr<PackHandle> handle;  // kept open while mounted
        std::vector<pack::Entry> entries;
        // The file as mounted, and which of `entries` have passed their check while it was so (in
        // this run, or in an earlier one). Only a file whose last change was settled when it was
        // mounted keeps passes: file times move in clock steps, so a write in the step of the one
        // before would not show in them.
        mutable bool settled = false;
        mutable checked::Identity identity;
        mutable std::vector<bool> passed;
    };
    struct IndexSlot {
        const Pack* pack;
        const pack::Entry* entry;
    };
    class LooseRoots;

    // `fileName` as messages name it, `path` where it is on disk.
    bool mountOne(const std::string& fileName, const std::string& path, int number);
    // A pack entry the lookup answers with, before it is opened.
    struct PackedHit {
        const Pack* pack = nullptr;
        const pack::Entry* entry = nullptr;
    };
    // The lookup; with `packedIn`, an answer from a pack is only noted there, the entry is not
    // opened (the answer is then null).
    ResFile* lookupIn(const char* folder, const char* name, const char* mode, PackedHit* packedIn);
    // The entry's bytes into `out`, checked against its CRC-32 where the pack carries one; false
    // (and the damage told) when they are cut short or do not match.
    bool readEntry(const Pack& pack, const pack::Entry& entry, std::vector<uint8_t>& out);
    // Whether the entry's bytes must be checked before they are served: a checked pack's entry
    // that has not passed its check while the pack is as it is now.
    bool mustCheck(const Pack& pack, const pack::Entry& entry) const;
    // Checks `bytes` (the whole entry) against the entry's CRC-32, noting a pass.
    bool passesCheck(const Pack& pack, const pack::Entry& entry, const unsigned char* bytes);
    // Applies the record to the packs just mounted, and writes it back once entries have passed.
    void applyCheckRecord();
    // Tells the damage handler about an entry that failed its check.
    static void reportDamagedEntry(const Pack& pack, const pack::Entry& entry, const char* fault);
    ResFile* openLoose(const std::string& path, const char* name, const char* mode);
    ResFile* openEntry(const Pack& pack, const pack::Entry& entry);
    const pack::Entry* findEntry(const std::string& key, const Pack** owner) const;
    void forget(ResFile* file);

    std::string base_;
    std::vector<std::unique_ptr<Pack>> packs_;
    // Every mounted entry by its name without case, so a lookup is one probe.
    std::unordered_map<std::string, IndexSlot> index_;
    std::unique_ptr<LooseRoots> roots_;
    std::vector<ResFile*> open_;
    std::vector<Refusal> refused_;
    uint64_t crcCheckedBytes_ = 0;
    bool recordChanged_ = false;
};
