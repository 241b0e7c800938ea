// The pack writer: the new entry goes where the directory was, the directory follows it.
#include "storefront/core/pack/CPackWriter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Path.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/files/CopyToTemp.h"
#include "storefront/core/pack/ZipFormat.h"

namespace {

constexpr uint32_t kWriterOpenMode = kFileVerbatim | kFileRead | kFileWrite;  // 38

}  // namespace

// Destroying a writer that is still open finishes and commits the entry the same way Close does; a
// closed writer is left alone.
CPackWriter::~CPackWriter() { CPackWriter::Close(); }

// The caller owns the returned writer and must delete it, which also closes it; when Open fails
// the writer is deleted here and null is returned.
CPackWriter* OpenPackWriter(const char* packPath, const char* entryName) {
    auto* writer = new CPackWriter();
    if (writer->Open(packPath, entryName)) return writer;
    delete writer;
    return nullptr;
}

// Any entry already open on this writer is finished and committed before the new one starts.
bool CPackWriter::Open(const char* packPath, const char* entryName) {
    Close();
    m_committed = false;
    if (!packPath || !*packPath || !entryName || std::strlen(entryName) > kMaxNameLength ||
        packfmt::IsUnsafeName(entryName))
        return false;
    m_name = entryName;
    // The stored name uses "/" separators, so "a\b.txt" is written as "a/b.txt".
    for (char& c : m_name)
        if (c == '\\') c = '/';
    m_diskPath = platform::resolvePath(packPath);
    // All writing happens on a copy beside the pack, and the original pack is untouched until
    // Close renames the copy over it.
    if (!CopyToTempBeside(m_diskPath, m_tempPath)) {
        m_tempPath.clear();
        return false;
    }
    const bool ok = [&] {
        if (!m_file.Open(m_tempPath.c_str(), kWriterOpenMode)) return false;
        const int32_t size = m_file.GetSize();
        uint8_t end[22];
        if (size < 22 || !m_file.Seek(static_cast<uint32_t>(size) - 22) || m_file.Read(end, 22) != 22) return false;
        const uint32_t signature = packfmt::Get32(end);
        if (signature != kZipEndSignature && signature != kZipEndSignatureQX) return false;
        m_diskNumber = packfmt::Get16(end + 4);
        m_directoryDisk = packfmt::Get16(end + 6);
        m_entriesOnDisk = packfmt::Get16(end + 8);
        m_totalEntries = packfmt::Get16(end + 10);
        m_directorySize = packfmt::Get32(end + 12);
        m_directoryOffset = packfmt::Get32(end + 16);
        // A count of 0xFFFF is refused so that the count Finish writes, one higher, still fits the
        // 16-bit field. The old directory must also end before the end record: in a 1000-byte
        // pack, offset 900 plus size 80 reaches 980, past 978, and fails.
        if (m_totalEntries == 0xFFFF ||
            static_cast<uint64_t>(m_directoryOffset) + m_directorySize > static_cast<uint64_t>(size) - 22)
            return false;
        // The old directory is kept in memory because the new entry is written over it. Asking for
        // at least one byte keeps an empty directory from looking like a failed allocation.
        m_directory = static_cast<uint8_t*>(std::malloc(m_directorySize ? m_directorySize : 1));
        if (!m_directory || !m_file.Seek(m_directoryOffset) ||
            m_file.Read(m_directory, m_directorySize) != m_directorySize)
            return false;
        m_directoryBytes = m_directorySize;
        // The new entry starts where the old directory began. With the directory at 900 and the
        // name "a.bin", the header takes 900..929, the name 930..934, and the data starts at 935.
        m_localOffset = m_directoryOffset;
        CPackEntryRecord blank;
        uint8_t header[30];
        // This header comes from a blank record and only holds the place; Finish rewrites it once
        // the size and CRC are known.
        packfmt::MakeLocalHeader(header, 10, blank, static_cast<uint16_t>(m_name.size()), 0);
        if (!m_file.Seek(m_localOffset) || m_file.Write(header, 30) != 30 ||
            m_file.Write(m_name.data(), static_cast<uint32_t>(m_name.size())) != m_name.size())
            return false;
        m_dataStart = m_localOffset + 30 + static_cast<uint32_t>(m_name.size());
        m_dataEnd = 0;
        return true;
    }();
    // On failure the copy is deleted and the buffer freed, so the writer stays closed and the pack
    // on disk is unchanged.
    if (!ok) {
        m_file.Close();
        std::free(m_directory);
        m_directory = nullptr;
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    return ok;
}

// Records the furthest data offset reached and never lowers it. With the data starting at 935 and
// the file at 1035 after a write, the data end becomes at least 100.
void CPackWriter::NoteEnd() {
    const int32_t here = m_file.Tell();
    if (here > static_cast<int32_t>(m_dataStart) && static_cast<uint32_t>(here) - m_dataStart > m_dataEnd)
        m_dataEnd = static_cast<uint32_t>(here) - m_dataStart;
}

uint32_t CPackWriter::Write(const void* buffer, uint32_t n) {
    if (!m_file.IsOpen()) return 0;
    // Nothing may land before the entry's data.
    if (m_file.Tell() < static_cast<int32_t>(m_dataStart)) return 0;
    const uint32_t wrote = m_file.Write(buffer, n);
    NoteEnd();
    return wrote;
}

// Read and SeekRelative use raw file positions with no bound at the entry's data, so they can
// reach the header or old directory bytes past the data end.
uint32_t CPackWriter::Read(void* buffer, uint32_t n) { return m_file.Read(buffer, n); }

bool CPackWriter::SeekRelative(int32_t n) { return m_file.SeekRelative(n); }

bool CPackWriter::SeekTo(uint32_t position) { return m_file.IsOpen() && m_file.Seek(m_dataStart + position); }

int32_t CPackWriter::Tell() {
    const int32_t here = m_file.Tell();
    return here < 0 ? -1 : here - static_cast<int32_t>(m_dataStart);
}

int32_t CPackWriter::Size() { return m_file.IsOpen() ? static_cast<int32_t>(m_dataEnd) : 0; }

// Only the recorded end moves and nothing in the file is written or cut. Finish checksums the
// first n bytes and places the directory right after them.
bool CPackWriter::SetSize(uint32_t n) {
    if (!m_file.IsOpen()) return false;
    m_dataEnd = n;
    return true;
}

// Reads the data back to compute the CRC, rewrites the local header with it, then writes the old
// directory, one central record for the entry, and a new end record.
bool CPackWriter::Finish() {
    const uint32_t size = m_dataEnd;
    CPackEntryRecord rec;
    rec.madeBy = 42;
    rec.needed = 10;
    GetDosDateTimeNow(&rec.date, &rec.time);
    rec.packedSize = rec.size = size;
    rec.nameLength = static_cast<uint16_t>(m_name.size());
    rec.localOffset = m_localOffset;
    // The CRC of the data as it now stands in the pack.
    uint32_t crc = 0xFFFFFFFFu;
    uint8_t buffer[65536];
    if (!m_file.Seek(m_dataStart)) return false;
    // The data is checksummed in 64 KiB chunks, so 150000 bytes are read as 65536, 65536 and
    // 18928.
    for (uint32_t done = 0; done < size;) {
        const uint32_t n = size - done < sizeof buffer ? size - done : static_cast<uint32_t>(sizeof buffer);
        if (m_file.Read(buffer, n) != n) return false;
        crc = Crc32Update(crc, buffer, n);
        done += n;
    }
    rec.crc = ~crc;

    uint8_t header[30];
    packfmt::MakeLocalHeader(header, 10, rec, rec.nameLength, 0);
    if (!m_file.Seek(m_localOffset) || m_file.Write(header, 30) != 30) return false;
    // The directory goes directly after the data and overwrites whatever lies there. With data
    // starting at 935 and 100 bytes of data, it goes at 1035.
    const uint32_t directoryOffset = m_dataStart + size;
    if (!m_file.Seek(directoryOffset) ||
        (m_directoryBytes && m_file.Write(m_directory, m_directoryBytes) != m_directoryBytes))
        return false;
    uint8_t central[46];
    packfmt::Put32(central, kZipCentralSignature);
    packfmt::MakeCentral(central + 4, rec);
    if (m_file.Write(central, 46) != 46 ||
        m_file.Write(m_name.data(), rec.nameLength) != rec.nameLength)
        return false;
    uint8_t end[22];
    // Counts and directory size each grow by one entry, the size by 46 plus the name length. The
    // end record uses the library's own signature, and the disk numbers are kept from the old end
    // record.
    packfmt::MakeEndRecord(end, kZipEndSignatureQX, static_cast<uint32_t>(m_totalEntries) + 1,
                           m_directorySize + 46 + rec.nameLength, directoryOffset);
    packfmt::Put16(end + 4, m_diskNumber);
    packfmt::Put16(end + 6, m_directoryDisk);
    packfmt::Put16(end + 8, static_cast<uint32_t>(m_entriesOnDisk) + 1);
    if (m_file.Write(end, 22) != 22) return false;
    const int32_t total = m_file.Tell();
    // The file is cut at the end record, so bytes left over from the old directory past the new
    // end do not remain in the pack.
    if (total < 0 || !m_file.SetSize(static_cast<uint32_t>(total))) return false;
    // The data is flushed to disk before Close renames the copy.
    auto* disk = static_cast<CFileStream*>(m_file.GetStream());
    return disk->Flush();
}

// The rename happens only when Finish succeeded; otherwise the copy is deleted and the original
// pack stays as it was.
void CPackWriter::Close() {
    if (!m_file.IsOpen()) return;
    const bool ok = Finish();
    m_file.Close();
    std::free(m_directory);
    m_directory = nullptr;
    m_committed = ok && std::rename(m_tempPath.c_str(), m_diskPath.c_str()) == 0;
    if (!m_committed) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}
