// One stored pack entry as a stream; written entries get their CRC and header when closed.
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/pack/CPackReader.h"

CPackEntryStream::CPackEntryStream(CPackReader* reader, CPackEntryRecord* record, CFileBuf* file, bool ownFile,
                                   uint32_t dataStart, uint32_t mode)
    : m_ownFile(ownFile), m_dataStart(dataStart), m_record(record), m_file(file), m_reader(reader), m_mode(mode) {}

CPackEntryStream::~CPackEntryStream() { CPackEntryStream::Close(); }

// Reads are clamped to the entry's size and seek each time. The handle may be shared with other
// entries of the pack, so its position cannot be relied on.
uint32_t CPackEntryStream::Read(void* buffer, uint32_t n) {
    if (!m_record || m_position >= m_record->size) return 0;
    const uint32_t left = m_record->size - m_position;
    if (n > left) n = left;
    if (!m_file->Seek(m_dataStart + m_position)) return 0;
    const uint32_t got = m_file->Read(buffer, n);
    m_position += got;
    return got;
}

// Only stored entries are handled: size and packed size grow together as writes pass the end.
uint32_t CPackEntryStream::Write(const void* buffer, uint32_t n) {
    if (!m_record || !m_file->Seek(m_dataStart + m_position)) return 0;
    const uint32_t wrote = m_file->Write(buffer, n);
    m_position += wrote;
    if (m_position > m_record->size) m_record->size = m_record->packedSize = m_position;
    return wrote;
}

bool CPackEntryStream::SeekTo(uint32_t position) {
    if (!m_record || position > m_record->size) return false;
    m_position = position;
    return true;
}

// Accepts targets from 0 to size minus one, whereas SeekTo also accepts the size itself.
bool CPackEntryStream::SeekRelative(int32_t n) {
    if (!m_record) return false;
    const int64_t target = static_cast<int64_t>(m_position) + n;
    if (target < 0 || target >= static_cast<int64_t>(m_record->size)) return false;
    m_position = static_cast<uint32_t>(target);
    return true;
}

int32_t CPackEntryStream::Tell() { return m_record ? static_cast<int32_t>(m_position) : -1; }

int32_t CPackEntryStream::Size() { return m_record ? static_cast<int32_t>(m_record->size) : -1; }

bool CPackEntryStream::SetSize(uint32_t n) {
    if (!m_record) return false;
    m_record->size = m_record->packedSize = n;
    if (m_position > n) m_position = n;
    return true;
}

// A created entry's CRC is computed by reading its own data back from position 0, and its local
// header is rewritten with the final CRC and sizes. The record pointer is cleared before the
// reader is told, so a second Close, such as the destructor's, does nothing.
void CPackEntryStream::Close() {
    if (!m_record) return;
    if (m_mode & kFileCreate) {
        m_record->crc = StreamCrc32(*this);
        m_reader->WriteLocalHeader(*m_file, *m_record, m_record->madeBy);
    }
    CPackEntryRecord* record = m_record;
    m_record = nullptr;
    m_reader->EntryClosed(*record, m_ownFile);
    if (m_ownFile) {
        m_file->Close();
        delete m_file;
    }
    m_file = nullptr;
}
