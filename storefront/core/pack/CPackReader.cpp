// The pack reader: central directory, lookups, entry opening and the in-place entry rewrite.
#include "storefront/core/pack/CPackReader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Path.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/text/CRefString.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/files/FolderUtil.h"
#include "storefront/core/files/CopyToTemp.h"
#include "storefront/core/pack/ZipFormat.h"

using folderutil::CompareNoCase;
using folderutil::CompareNoCaseN;

namespace {

// Fixed sizes of three zip records: the local header, the central record's fields after its 4-byte
// signature, and the end record.
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralFieldsSize = 42;
constexpr uint32_t kEndRecordSize = 22;

// A null path becomes empty, and backslashes become "/" so that paths compare with the stored
// names.
std::string Slashed(const char* path) {
    std::string s(path ? path : "");
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

}  // namespace

CPackReader::~CPackReader() { Close(); }

// A mount folder beginning with "/" leaves no prefix; otherwise the folder is prepended to every
// entry name, so lookups must carry it. With defer, the directory is read on the first lookup
// through EnsureLoaded. Only a direct open sets m_keepOpen, which keeps the shared handle open
// after reading.
bool CPackReader::Open(const char* packPath, uint32_t mode, const char* mountFolder, bool defer, uint32_t openFlags) {
    Close();
    m_mode = mode;
    m_openFlags = openFlags;
    m_path = packPath ? packPath : "";
    const std::string mount = Slashed(mountFolder);
    m_prefix = (!mount.empty() && mount[0] == '/') ? std::string() : mount;
    if (defer) return true;
    m_keepOpen = 1;
    return ReadDirectory();
}

// m_count counts only the records actually filled, which after a failed read can be fewer than the
// arrays hold. Clearing m_loaded makes the next lookup read the directory again.
void CPackReader::FreeRecords() {
    for (uint32_t i = 0; i < m_count; ++i) {
        std::free(m_records[i]->fullName);
        delete m_records[i];
    }
    std::free(m_records);
    std::free(m_index);
    m_records = nullptr;
    m_index = nullptr;
    m_count = 0;
    m_loaded = 0;
}

// A temp copy left by an unfinished rewrite is deleted; the pack itself is not touched.
void CPackReader::Close() {
    if (m_file) {
        m_file->Close();
        delete m_file;
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
    m_fileWritable = false;
    FreeRecords();
    m_path.clear();
    m_prefix.clear();
    m_dirty = 0;
    m_openEntries = 0;
}

// Does not load the directory, so it answers false until the directory has been read.
bool CPackReader::GetEntryCount(uint32_t& count) const {
    if (!m_loaded) return false;
    count = m_count;
    return true;
}

// An open handle is reused whatever flags it was opened with. On failure the handle is deleted, so
// a null m_file means there is none.
bool CPackReader::OpenShared(uint32_t extra) {
    if (m_file && m_file->IsOpen()) return true;
    if (!m_file) m_file = new CFileBuf();
    if (m_file->Open(m_path.c_str(), m_openFlags | extra)) return true;
    delete m_file;
    m_file = nullptr;
    return false;
}

namespace {

// Where a pack's directory lies, how many entries it announces, and where it must end.
struct DirectoryPlace {
    // The end record's signature, written back unchanged by WriteDirectory.
    uint32_t signature = 0;
    uint64_t entries = 0;
    uint32_t offset = 0;
    // Where the directory must stop: the end record, or the zip64 end record when there is one.
    uint32_t limit = 0;
};

// A locator right before the end record points at the zip64 end record, which then holds the
// count and the directory's place. A zip64 pack is read whole or refused with a line, never in part.
bool ReadZip64End(CFileBuf& f, const std::string& path, uint32_t locatorAt, DirectoryPlace& place) {
    uint8_t locator[packfmt::kZip64LocatorSize];
    if (!f.Seek(locatorAt) || f.Read(locator, sizeof locator) != sizeof locator) return false;
    // No locator signature means a plain pack: the answer is true and the place stays as the end
    // record gave it.
    if (packfmt::Get32(locator) != packfmt::kZip64LocatorSignature) return true;
    const uint64_t recordAt = packfmt::Get64(locator + 8);
    uint8_t record[packfmt::kZip64EndSize];
    const bool readable = recordAt + packfmt::kZip64EndSize <= locatorAt && f.Seek(static_cast<uint32_t>(recordAt)) &&
                          f.Read(record, sizeof record) == sizeof record &&
                          packfmt::Get32(record) == packfmt::kZip64EndSignature;
    if (!readable) {
        std::fprintf(stderr, "[files] %s: the zip64 end record is missing or damaged; the pack is not read\n",
                     path.c_str());
        return false;
    }
    // The zip64 end record holds the total count at 32 and the directory's offset at 48. The disk
    // numbers checked next sit at 16 and 20, and this disk's count at 24.
    const uint64_t entries = packfmt::Get64(record + 32);
    const uint64_t offset = packfmt::Get64(record + 48);
    if (packfmt::Get32(locator + 4) != 0 || packfmt::Get32(record + 16) != 0 || packfmt::Get32(record + 20) != 0 ||
        packfmt::Get64(record + 24) != entries) {
        std::fprintf(stderr, "[files] %s: a pack spread over several disks is not supported; the pack is not read\n",
                     path.c_str());
        return false;
    }
    // The directory must start before the zip64 record, and the count must fit the 32-bit record
    // counters.
    if (offset > recordAt || entries > 0xFFFFFFFFu) {
        std::fprintf(stderr, "[files] %s: the zip64 end record does not fit the file; the pack is not read\n",
                     path.c_str());
        return false;
    }
    place.entries = entries;
    place.offset = static_cast<uint32_t>(offset);
    place.limit = static_cast<uint32_t>(recordAt);
    return true;
}

bool FindDirectory(CFileBuf& f, const std::string& path, DirectoryPlace& place) {
    const int32_t size = f.GetSize();
    uint8_t end[kEndRecordSize];
    // Only the last 22 bytes are read, so the end record must close the file.
    if (size < static_cast<int32_t>(kEndRecordSize) || !f.Seek(static_cast<uint32_t>(size) - kEndRecordSize) ||
        f.Read(end, kEndRecordSize) != kEndRecordSize)
        return false;
    place.signature = packfmt::Get32(end);
    if (place.signature != kZipEndSignature && place.signature != kZipEndSignatureQX) return false;
    place.entries = packfmt::Get16(end + 10);
    place.offset = packfmt::Get32(end + 16);
    place.limit = static_cast<uint32_t>(size) - kEndRecordSize;
    if (place.limit >= packfmt::kZip64LocatorSize &&
        !ReadZip64End(f, path, place.limit - packfmt::kZip64LocatorSize, place))
        return false;
    // An offset still at 0xFFFFFFFF, the zip64 marker, is refused, as is a directory starting past
    // its limit.
    if (place.offset == 0xFFFFFFFFu || place.offset > place.limit) return false;
    // Every central entry takes at least its fixed fields: a count beyond that is not believed.
    const uint64_t room = (place.limit - place.offset) / (4 + kCentralFieldsSize);
    // Example: 460 bytes between offset and limit allow at most 460 / 46 = 10 entries.
    if (place.entries > room) place.entries = room;
    return true;
}

}  // namespace

bool CPackReader::ReadDirectory() {
    FreeRecords();
    // m_loading stays set for the whole read and is cleared whatever the outcome, before any
    // failure cleanup.
    m_loading = 1;
    const bool ok = [&] {
        if (!OpenShared(kFilePackFile | kFileRead)) return false;
        CFileBuf& f = *m_file;
        DirectoryPlace place;
        if (!FindDirectory(f, m_path, place)) return false;
        const uint32_t expected = static_cast<uint32_t>(place.entries);
        const uint32_t dirOffset = place.offset;
        const uint32_t dirLimit = place.limit;
        m_endSignature = place.signature;
        // Both arrays are sized to the believed count, with at least one slot so calloc is never
        // asked for zero.
        m_records = static_cast<CPackEntryRecord**>(std::calloc(expected ? expected : 1, sizeof(CPackEntryRecord*)));
        m_index = static_cast<uint32_t*>(std::calloc(expected ? expected : 1, sizeof(uint32_t)));
        if (!m_records || !m_index) return false;
        if (!f.Seek(dirOffset)) return false;
        // With no entries expected, nothing is read at the directory's offset.
        uint32_t sig = expected ? f.ReadU32() : 0;
        // Stops at the expected count or at the first record that is not a central one.
        while (m_count < expected && sig == kZipCentralSignature) {
            uint8_t raw[kCentralFieldsSize];
            if (f.Read(raw, kCentralFieldsSize) != kCentralFieldsSize) return false;
            auto* rec = new CPackEntryRecord();
            packfmt::ParseCentral(raw, *rec);
            const size_t prefixLength = m_prefix.size();
            // The buffer holds the mount prefix, the stored name and a terminator; the terminator
            // is set before the name is read.
            rec->fullName = static_cast<char*>(std::malloc(prefixLength + rec->nameLength + 1));
            std::memcpy(rec->fullName, m_prefix.data(), prefixLength);
            rec->fullName[prefixLength + rec->nameLength] = 0;
            // The record is stored before its name is read, so a failed read still frees it
            // through FreeRecords.
            m_records[m_count++] = rec;
            char* stored = rec->fullName + prefixLength;
            if (f.Read(stored, rec->nameLength) != rec->nameLength) return false;
            // Some writers separate folders with a backslash: names are kept with "/" only, so that
            // listing, lookup and sorting follow one rule.
            std::replace(stored, stored + rec->nameLength, '\\', '/');
            if (rec->method != 0) {
                CRefString text;
                text.Format("%s has been created using an unsupported type of compression.  All zip archives "
                            "must be created with compression set to none or a type of compression supported "
                            "by the game engine.",
                            m_path.c_str());
                folderutil::FatalStop("Compressed Zip File Found", text.c_str());
            }
            // Entries whose data could not lie before the directory are damage, not data.
            const uint64_t dataEnd = static_cast<uint64_t>(rec->localOffset) + kLocalHeaderSize + rec->nameLength +
                                     rec->packedSize;
            // Example: an entry at 0 with a 10-byte name and 100 bytes of data ends at 0+30+10+100
            // = 140, which must not pass the directory's offset. Packed and unpacked sizes must
            // match, and any failure refuses the whole pack.
            if (dataEnd > dirOffset || rec->packedSize != rec->size) return false;
            // Entries with unsafe names stay among the records, so a rewritten directory still
            // lists them. FindRecord and listing skip them.
            rec->refused = packfmt::IsUnsafeName(stored) ? 1 : 0;
            if (!f.SeekRelative(static_cast<int32_t>(rec->extraLength) + rec->commentLength)) return false;
            // Skipping the extra field and comment must not carry past the directory's limit.
            if (f.Tell() > static_cast<int32_t>(dirLimit)) return false;
            sig = f.ReadU32();
        }
        // A directory that promises entries but does not begin with one is not a directory.
        return expected == 0 || m_count > 0;
    }();
    m_loading = 0;
    // On failure every record and the handle are dropped, leaving the reader unloaded.
    if (!ok) {
        FreeRecords();
        if (m_file) {
            m_file->Close();
            delete m_file;
            m_file = nullptr;
        }
        return false;
    }
    m_loaded = 1;
    SortRecords();
    // Without m_keepOpen the handle is closed but kept as an object, so OpenShared can reopen it.
    if (!m_keepOpen && m_file) m_file->Close();
    return true;
}

// m_records is put in local-offset order: MoveEntryToEnd and WriteDirectory take its last element
// as the entry nearest the directory, and k + 1 as the entry after k. m_index orders record
// numbers by name without case for LowerBound. The stable sort keeps same-named entries in file
// order.
void CPackReader::SortRecords() {
    std::stable_sort(m_records, m_records + m_count, [](const CPackEntryRecord* a, const CPackEntryRecord* b) {
        return a->localOffset < b->localOffset;
    });
    for (uint32_t i = 0; i < m_count; ++i) m_index[i] = i;
    std::stable_sort(m_index, m_index + m_count, [this](uint32_t a, uint32_t b) {
        return CompareNoCase(m_records[a]->fullName, m_records[b]->fullName) < 0;
    });
}

// A pack that cannot be read is reported through FatalStop rather than treated as empty.
void CPackReader::EnsureLoaded() {
    if (m_loaded) return;
    if (ReadDirectory()) return;
    CRefString text;
    text.Format("There is something wrong with %s.  It may be an empty or damaged archive.", m_path.c_str());
    folderutil::FatalStop("FATAL ERROR IN ZIP", text.c_str());
}

// Binary search over the name index for the first position whose name is not less than name.
// Returns m_count when every name is less.
int32_t CPackReader::LowerBound(const char* name) const {
    uint32_t low = 0, high = m_count;
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        if (CompareNoCase(m_records[m_index[mid]]->fullName, name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return static_cast<int32_t>(low);
}

// Returns an index into m_records, not into m_index. The path's folder part must begin with the
// mount prefix. Among entries of equal name, the first in file order that is not refused is
// returned.
int32_t CPackReader::FindRecord(const char* path) {
    if (m_loading) return -1;  // the pack's own file is being looked up while its directory loads
    EnsureLoaded();
    if (!path || !*path || m_count == 0) return -1;
    const std::string p = Slashed(path);
    const uint32_t folderLength = folderutil::FolderPartLength(p.c_str());
    if (folderLength < m_prefix.size() ||
        CompareNoCaseN(p.c_str(), m_prefix.c_str(), static_cast<uint32_t>(m_prefix.size())) != 0)
        return -1;
    const int32_t at = LowerBound(p.c_str());
    for (uint32_t i = static_cast<uint32_t>(at); i < m_count; ++i) {
        const CPackEntryRecord* rec = m_records[m_index[i]];
        if (CompareNoCase(rec->fullName, p.c_str()) != 0) break;
        if (!rec->refused) return static_cast<int32_t>(m_index[i]);
    }
    return -1;
}

bool CPackReader::Contains(const char* path) { return FindRecord(path) >= 0; }

// Writable only when the entry exists, the pack was opened with a nonzero mode, and the pack's
// file on disk is writable. With kFileVerbatim the pack path is used as given; otherwise it is
// placed under the data root.
bool CPackReader::IsWritable(const char* path) {
    if (FindRecord(path) < 0 || m_mode == 0) return false;
    CRefString joined;
    if (m_openFlags & kFileVerbatim)
        joined = m_path.c_str();
    else
        MakePath(joined, DataRoot().c_str(), m_path.c_str());
    return IsPathWritable(joined.c_str());
}

// An entry answers its DOS date and time. A path below the prefix that names no entry answers the
// pack file's own time; any other path answers 0.
uint64_t CPackReader::GetFileTime(const char* path) {
    const int32_t at = FindRecord(path);
    if (at >= 0) return DosTimeToFileTime(m_records[at]->date, m_records[at]->time);
    const std::string p = Slashed(path);
    if (folderutil::FolderPartLength(p.c_str()) < m_prefix.size() ||
        CompareNoCaseN(p.c_str(), m_prefix.c_str(), static_cast<uint32_t>(m_prefix.size())) != 0)
        return 0;
    CRefString joined;
    if (m_openFlags & kFileVerbatim)
        joined = m_path.c_str();
    else
        MakePath(joined, DataRoot().c_str(), m_path.c_str());
    return GetDiskFileTime(joined.c_str(), 3);
}

// The local header's own name length (at 26) and extra length (at 28) fix where the data starts:
// offset 200 with 8 and 4 gives 242. The whole entry must fit in the file.
bool CPackReader::ReadLocalLengths(CFileBuf& file, const CPackEntryRecord& rec, uint32_t& dataStart) {
    uint8_t local[kLocalHeaderSize];
    if (!file.Seek(rec.localOffset) || file.Read(local, kLocalHeaderSize) != kLocalHeaderSize) return false;
    if (packfmt::Get32(local) != kZipLocalSignature) return false;
    // The data follows the local header's own name and extra field, whatever the directory says.
    const uint64_t start = static_cast<uint64_t>(rec.localOffset) + kLocalHeaderSize + packfmt::Get16(local + 26) +
                           packfmt::Get16(local + 28);
    const int32_t size = file.GetSize();
    if (size < 0 || start + rec.size > static_cast<uint64_t>(size)) return false;
    dataStart = static_cast<uint32_t>(start);
    return true;
}

// With the descriptor flag, 12 bytes of CRC and sizes follow the data, or 16 when they begin with
// the descriptor signature; data ending at 1000 then gives 1016.
bool CPackReader::EntryEnd(CFileBuf& file, const CPackEntryRecord& rec, uint32_t& end) {
    uint32_t start = 0;
    if (!ReadLocalLengths(file, rec, start)) return false;
    end = start + rec.packedSize;
    if (!(rec.flags & packfmt::kFlagDescriptor)) return true;
    uint8_t signature[4];
    const bool hasSignature = file.Seek(end) && file.Read(signature, 4) == 4 &&
                              packfmt::Get32(signature) == packfmt::kDescriptorSignature;
    end += hasSignature ? 16 : 12;
    const int32_t size = file.GetSize();
    return size >= 0 && end <= static_cast<uint32_t>(size);
}

// An open rewrite is reused. Otherwise the shared handle is dropped, the pack is copied to a temp
// file beside it, and the copy is opened read-write. Every later write goes to the copy until
// WriteDirectory renames it over m_diskPath.
bool CPackReader::BeginRewrite() {
    if (!m_tempPath.empty() && m_file && m_file->IsOpen()) return true;
    if (m_file) {
        m_file->Close();
        delete m_file;
        m_file = nullptr;
    }
    CRefString joined;
    if (m_openFlags & kFileVerbatim)
        joined = m_path.c_str();
    else
        MakePath(joined, DataRoot().c_str(), m_path.c_str());
    m_diskPath = platform::resolvePath(joined.c_str());
    std::string temp;
    if (!CopyToTempBeside(m_diskPath, temp)) return false;
    m_file = new CFileBuf();
    if (!m_file->Open(temp.c_str(), kFileVerbatim | kFileWrite | kFileRead)) {
        delete m_file;
        m_file = nullptr;
        ::unlink(temp.c_str());
        return false;
    }
    m_tempPath = temp;
    m_fileWritable = true;
    return true;
}

bool CPackReader::WriteLocalHeader(CFileBuf& file, const CPackEntryRecord& rec, uint16_t version) {
    // The name is written without the mount prefix, as the pack stores it.
    const uint32_t nameLength = static_cast<uint32_t>(std::strlen(rec.fullName) - m_prefix.size());
    uint8_t header[kLocalHeaderSize];
    packfmt::MakeLocalHeader(header, version, rec, static_cast<uint16_t>(nameLength), 0);
    return file.Seek(rec.localOffset) && file.Write(header, kLocalHeaderSize) == kLocalHeaderSize &&
           file.Write(rec.fullName + m_prefix.size(), nameLength) == nameLength;
}

bool CPackReader::MoveEntryToEnd(CPackEntryRecord& rec) {
    CFileBuf& f = *m_file;
    // k is rec's place in offset order.
    uint32_t k = 0;
    while (k < m_count && m_records[k] != &rec) ++k;
    // The later entries move down whole, each with the descriptor that may follow its data.
    uint32_t lastEnd = 0;
    // lastEnd is where the last entry's data and descriptor end. The old directory after it is
    // overwritten only later, by WriteDirectory.
    if (!EntryEnd(f, *m_records[m_count - 1], lastEnd)) return false;
    if (k + 1 < m_count) {
        const uint32_t next = m_records[k + 1]->localOffset;
        const uint32_t gap = next - rec.localOffset;
        // The block from the next entry through lastEnd slides down over rec. With rec at 100, the
        // next entry at 300 and the last ending at 1000, the gap is 200; the later entries move to
        // 100..800 and rec goes to 800.
        if (!f.MoveBlock(rec.localOffset, next, lastEnd - next)) return false;
        for (uint32_t j = k + 1; j < m_count; ++j) m_records[j]->localOffset -= gap;
        rec.localOffset = lastEnd - gap;
        // Offsets changed, so both orders are rebuilt, and rec is now last in m_records.
        SortRecords();
    }
    GetDosDateTimeNow(&rec.date, &rec.time);
    // The rewritten header carries the CRC and sizes itself; no descriptor follows the new data.
    rec.flags = static_cast<uint16_t>(rec.flags & ~packfmt::kFlagDescriptor);
    // The entry restarts empty. Writes through its stream grow the sizes, and Close rewrites the
    // header with the final CRC.
    rec.crc = rec.packedSize = rec.size = 0;
    rec.method = rec.extraLength = 0;
    // Length without the prefix; OpenEntry adds it to find where the new data starts.
    rec.nameLength = static_cast<uint16_t>(std::strlen(rec.fullName) - m_prefix.size());
    if (!WriteLocalHeader(f, rec, rec.madeBy)) return false;
    // m_dirty makes EntryClosed write the new directory when this entry's stream closes.
    m_dirty = 1;
    return true;
}

CStream* CPackReader::OpenEntry(const char* path, uint32_t mode) {
    const int32_t at = FindRecord(path);
    if (at < 0) return nullptr;
    CPackEntryRecord& rec = *m_records[at];
    if ((mode & kFileListedOnly) && !rec.listed) return nullptr;
    uint32_t dataStart = 0;
    if (mode & kFileCreate) {
        // Creating needs a nonzero mode and no entry open on the shared handle, because the
        // rewrite replaces that handle.
        if (m_mode == 0 || m_openEntries != 0 || !BeginRewrite()) return nullptr;
        if (!MoveEntryToEnd(rec)) return nullptr;
        // New data starts right after the rewritten header, which has no extra field.
        dataStart = rec.localOffset + kLocalHeaderSize + rec.nameLength;
    }
    // An own handle opens the pack path itself and is not counted in m_openEntries.
    if (mode & kFileOwnHandle) {
        auto* own = new CFileBuf();
        if (!own->Open(m_path.c_str(), m_openFlags | kFilePackFile | kFileRead) ||
            (!dataStart && !ReadLocalLengths(*own, rec, dataStart))) {
            delete own;
            return nullptr;
        }
        return new CPackEntryStream(this, &rec, own, true, dataStart, mode);
    }
    if (!OpenShared(kFilePackFile | kFileRead)) return nullptr;
    if (!dataStart && !ReadLocalLengths(*m_file, rec, dataStart)) {
        // The shared handle is closed only when nothing else keeps it: no open entry, no
        // m_keepOpen, no rewrite.
        if (m_openEntries == 0 && !m_keepOpen && m_tempPath.empty()) m_file->Close();
        return nullptr;
    }
    rec.entryOpen = 1;
    // Counts entries on the shared handle; EntryClosed counts them down.
    ++m_openEntries;
    return new CPackEntryStream(this, &rec, m_file, false, dataStart, mode);
}

void CPackReader::EntryClosed(CPackEntryRecord& rec, bool ownFile) {
    if (ownFile) return;
    if (m_openEntries > 0) --m_openEntries;
    rec.entryOpen = 0;
    // A rewrite finishes on this close, writing the directory and replacing the pack.
    // WriteDirectory deletes m_file, hence the null check below.
    if (m_dirty && m_fileWritable) WriteDirectory();
    if (m_openEntries == 0 && !m_keepOpen && m_file && m_tempPath.empty()) m_file->Close();
}

void CPackReader::WriteDirectory() {
    CFileBuf& f = *m_file;
    // With no records nothing is written: the copy is dropped and the directory will be read
    // again.
    bool ok = m_count > 0;
    uint32_t start = 0;
    // The new directory starts where the last entry ends, over the old directory's bytes in the
    // copy.
    if (ok) ok = EntryEnd(f, *m_records[m_count - 1], start);
    ok = ok && f.Seek(start);
    for (uint32_t i = 0; ok && i < m_count; ++i) {
        CPackEntryRecord& rec = *m_records[i];
        // Only the name is written after each entry, so the lengths of what is left out go to 0.
        rec.nameLength = static_cast<uint16_t>(std::strlen(rec.fullName) - m_prefix.size());
        rec.extraLength = rec.commentLength = 0;
        uint8_t raw[4 + kCentralFieldsSize];
        packfmt::Put32(raw, kZipCentralSignature);
        packfmt::MakeCentral(raw + 4, rec);
        ok = f.Write(raw, sizeof raw) == sizeof raw &&
             f.Write(rec.fullName + m_prefix.size(), rec.nameLength) == rec.nameLength;
    }
    const int32_t end = f.Tell();
    ok = ok && end >= 0;
    const uint32_t directorySize = static_cast<uint32_t>(end) - start;
    // More entries than the end record can count: the zip64 end record and its locator hold them.
    if (ok && m_count >= 0xFFFF) {
        uint8_t zip64[packfmt::kZip64EndSize + packfmt::kZip64LocatorSize];
        packfmt::MakeZip64End(zip64, m_count, directorySize, start);
        packfmt::MakeZip64Locator(zip64 + packfmt::kZip64EndSize, static_cast<uint32_t>(end));
        ok = f.Write(zip64, sizeof zip64) == sizeof zip64;
    }
    uint8_t record[kEndRecordSize];
    packfmt::MakeEndRecord(record, m_endSignature, m_count, directorySize, start);
    const int32_t recordAt = f.Tell();
    ok = ok && recordAt >= 0 && f.Write(record, kEndRecordSize) == kEndRecordSize &&
         f.SetSize(static_cast<uint32_t>(recordAt) + kEndRecordSize);
    auto* disk = static_cast<CFileStream*>(f.GetStream());
    ok = ok && disk && disk->Flush();
    // The handle is dropped whatever happened, so the next access opens the pack again.
    f.Close();
    delete m_file;
    m_file = nullptr;
    m_fileWritable = false;
    m_dirty = 0;
    // The finished copy replaces the pack in one step; anything short of that leaves the pack as
    // it was and the directory is read again from it.
    if (!ok || std::rename(m_tempPath.c_str(), m_diskPath.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        // The reader is left unloaded, so the next lookup reads the unchanged pack.
        FreeRecords();
    }
    // With the temp path empty, the next create through BeginRewrite makes a fresh copy.
    m_tempPath.clear();
}
