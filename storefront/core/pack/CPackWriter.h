// Appending one new stored entry to an existing pack, through a temporary copy of the pack that
// replaces it only when the entry and the new directory are complete.
#pragma once

#include <cstdint>
#include <string>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CStream.h"

class CPackWriter : public CStream {
public:
    static constexpr uint32_t kMaxNameLength = 255;

    CPackWriter() = default;
    ~CPackWriter() override;

    // The pack path is taken verbatim. Fails when the pack has no end record in its last 22 bytes
    // or the entry name is empty, longer than 255 characters or reaches outside its folder.
    bool Open(const char* packPath, const char* entryName);

    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    bool SeekRelative(int32_t n) override;
    bool SeekTo(uint32_t position) override;  // relative to the entry's data
    int32_t Tell() override;
    int32_t Size() override;
    bool SetSize(uint32_t n) override;
    // Finishes the entry (sizes, CRC, time), writes the directory and replaces the pack.
    void Close() override;
    // True when the last Close replaced the pack.
    bool Committed() const { return m_committed; }

private:
    bool Finish();
    void NoteEnd();

    CFileBuf m_file;
    std::string m_name;
    uint8_t* m_directory = nullptr;
    uint32_t m_directoryBytes = 0;
    uint16_t m_diskNumber = 0, m_directoryDisk = 0, m_entriesOnDisk = 0, m_totalEntries = 0;
    uint32_t m_directorySize = 0, m_directoryOffset = 0;
    uint32_t m_localOffset = 0;
    uint32_t m_dataStart = 0;
    uint32_t m_dataEnd = 0;  // highest data byte written, relative to the data start
    std::string m_diskPath;
    std::string m_tempPath;
    bool m_committed = false;
};

// An open writer for a new entry, or null.
CPackWriter* OpenPackWriter(const char* packPath, const char* entryName);
