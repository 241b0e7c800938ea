// Reading stored-zip packs: the central directory of one pack, entry lookup without case, and
// entries opened as streams (and rewritten through a temporary copy of the pack).
#pragma once

#include <cstdint>
#include <string>

#include "storefront/core/files/CStream.h"

class CFileBuf;
class CFileSpec;
class CFileVisitor;

constexpr uint32_t kZipLocalSignature = 0x04034B50;
constexpr uint32_t kZipCentralSignature = 0x02014B50;
constexpr uint32_t kZipEndSignature = 0x06054B50;
constexpr uint32_t kZipEndSignatureQX = 0x06055851;  // the library's own end signature

// One entry: its full name (mount prefix + stored name) and its central-directory fields.
struct CPackEntryRecord {
    char* fullName = nullptr;
    uint16_t madeBy = 0, needed = 0, flags = 0, method = 0, time = 0, date = 0;
    uint32_t crc = 0, packedSize = 0, size = 0;
    uint16_t nameLength = 0, extraLength = 0, commentLength = 0, disk = 0, internalAttributes = 0;
    uint32_t externalAttributes = 0, localOffset = 0;
    uint8_t entryOpen = 0;
    uint8_t listed = 0;
    // Names that would leave the folder they are listed in (absolute, drive, "..") are kept for
    // rewriting the directory but never found or listed.
    uint8_t refused = 0;
};

class CPackReader {
public:
    CPackReader() = default;
    ~CPackReader();
    CPackReader(const CPackReader&) = delete;
    CPackReader& operator=(const CPackReader&) = delete;

    // mode 0 forbids rewriting entries. With defer the directory is read on first use.
    bool Open(const char* packPath, uint32_t mode, const char* mountFolder, bool defer, uint32_t openFlags);
    void Close();
    bool GetEntryCount(uint32_t& count) const;
    bool IsLoaded() const { return m_loaded != 0; }
    const char* GetPackPath() const { return m_path.c_str(); }
    const char* GetPrefix() const { return m_prefix.c_str(); }
    uint32_t GetEndSignature() const { return m_endSignature; }

    CStream* OpenEntry(const char* path, uint32_t mode);
    bool Contains(const char* path);
    bool IsWritable(const char* path);
    uint64_t GetFileTime(const char* path);
    // Offers the entries under the file spec's folder to a visitor (folder enumeration rules).
    void ListEntries(CFileVisitor& visitor, const CFileSpec& spec);

    // Records in name order (after loading).
    uint32_t GetLoadedCount() const { return m_loaded ? m_count : 0; }
    const CPackEntryRecord* GetRecordInNameOrder(uint32_t i) const { return m_records[m_index[i]]; }

private:
    friend class CPackEntryStream;

    bool ReadDirectory();
    void EnsureLoaded();  // a pack that cannot be read ends the process
    int32_t FindRecord(const char* path);
    int32_t LowerBound(const char* name) const;
    void SortRecords();
    bool OpenShared(uint32_t extra);
    bool BeginRewrite();
    bool ReadLocalLengths(CFileBuf& file, const CPackEntryRecord& rec, uint32_t& dataStart);
    // Past the entry's data and the descriptor that follows it when flag bit 3 is set.
    bool EntryEnd(CFileBuf& file, const CPackEntryRecord& rec, uint32_t& end);
    bool MoveEntryToEnd(CPackEntryRecord& rec);
    bool WriteLocalHeader(CFileBuf& file, const CPackEntryRecord& rec, uint16_t version);
    void EntryClosed(CPackEntryRecord& rec, bool ownFile);
    void WriteDirectory();
    void FreeRecords();

    uint8_t m_loaded = 0;
    uint8_t m_dirty = 0;
    uint8_t m_keepOpen = 0;
    uint8_t m_loading = 0;
    CFileBuf* m_file = nullptr;
    bool m_fileWritable = false;
    std::string m_path;
    std::string m_prefix;
    CPackEntryRecord** m_records = nullptr;
    uint32_t* m_index = nullptr;
    uint32_t m_count = 0;
    uint32_t m_openEntries = 0;
    uint32_t m_openFlags = 0;
    uint32_t m_endSignature = kZipEndSignature;
    uint32_t m_mode = 0;
    // A rewrite works on a copy beside the pack that replaces it when the directory is written.
    std::string m_diskPath;
    std::string m_tempPath;
};

// One stored entry of a pack as a stream; positions are relative to the entry's data.
class CPackEntryStream : public CStream {
public:
    CPackEntryStream(CPackReader* reader, CPackEntryRecord* record, CFileBuf* file, bool ownFile,
                     uint32_t dataStart, uint32_t mode);
    ~CPackEntryStream() override;

    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    bool SeekRelative(int32_t n) override;
    bool SeekTo(uint32_t position) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool SetSize(uint32_t n) override;
    void Close() override;

private:
    bool m_ownFile;
    uint32_t m_dataStart;
    uint32_t m_position = 0;  // relative to the data start
    CPackEntryRecord* m_record;
    CFileBuf* m_file;
    CPackReader* m_reader;
    uint32_t m_mode;
};
