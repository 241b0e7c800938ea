// Opening files by path and mode, the stream forwarders, typed values and text lines.
#include "storefront/core/files/CFileBuf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/pack/CPackWriter.h"
#include "storefront/core/files/CompressedBlock.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {

// Streams currently held by CFileBuf objects: Counted adds one on each successful open or attach,
// and Close takes one off.
uint32_t g_openFiles = 0;
// The highest value g_openFiles has reached.
uint32_t g_peakOpenFiles = 0;

constexpr char kPseudoPrefix[] = "~CFileBuf 0x";
// sizeof counts the terminator, so one is taken off.
constexpr uint32_t kPseudoPrefixLength = sizeof(kPseudoPrefix) - 1;
// Reads shorter than this are tallied in m_smallReads.
constexpr uint32_t kSmallRead = 2000;

// Streams registered for a pseudo-path, waiting for Open to claim them; ids start at 1 because 0
// means "not a pseudo-path".
struct PseudoRegistry {
    std::map<uint32_t, CStream*> streams;
    uint32_t next = 1;
};

// Built on first use.
PseudoRegistry& Registry() {
    static PseudoRegistry r;
    return r;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The id of a pseudo-path, 0 when the text is not one: eight digits, the first pair the lowest byte.
uint32_t PseudoPathId(const char* path) {
    // Text after the eight digits is not checked. Example: id 0x12345678 is written as "78563412"
    // and read back byte by byte from the lowest.
    if (std::strncmp(path, kPseudoPrefix, kPseudoPrefixLength) != 0) return 0;
    const char* digits = path + kPseudoPrefixLength;
    uint32_t id = 0;
    for (uint32_t byte = 0; byte < 4; ++byte) {
        const int hi = HexDigit(digits[byte * 2]);
        if (hi < 0) return 0;
        const int lo = HexDigit(digits[byte * 2 + 1]);
        if (lo < 0) return 0;
        id |= static_cast<uint32_t>(hi * 16 + lo) << (8 * byte);
    }
    return id;
}

// Drive letters and rooted paths open verbatim and never from a pack.
bool IsAbsolutePath(const char* path) {
    // Paths of fewer than two characters are relative; a second character ':' marks a drive
    // letter.
    if (!path[0] || !path[1]) return false;
    return path[0] == '\\' || path[0] == '/' || path[1] == ':';
}

}  // namespace

uint32_t RegisterPseudoPathStream(CStream* stream) {
    if (!stream) return 0;
    PseudoRegistry& r = Registry();
    uint32_t id = r.next++;
    // After next wraps past the largest value, 0 is skipped so it stays free to mean "no id".
    if (id == 0) id = r.next++;
    r.streams[id] = stream;
    return id;
}

// Erasing an id that is absent or already claimed does nothing.
void UnregisterPseudoPathStream(uint32_t id) { Registry().streams.erase(id); }

CRefString PseudoPathFor(uint32_t id) {
    CRefString path(kPseudoPrefix);
    // Digits are written in upper case; PseudoPathId accepts either case.
    for (uint32_t byte = 0; byte < 4; ++byte) path.AppendFormat("%02X", (id >> (8 * byte)) & 0xFF);
    return path;
}

CFileBuf::CFileBuf() = default;

// Close deletes any stream and, for a compressed write, writes the buffered data out first.
CFileBuf::~CFileBuf() { CFileBuf::Close(); }

uint32_t CFileBuf::GetOpenFileCount() { return g_openFiles; }
uint32_t CFileBuf::GetPeakOpenFileCount() { return g_peakOpenFiles; }

void CFileBuf::Counted() {
    ++g_openFiles;
    if (g_openFiles > g_peakOpenFiles) g_peakOpenFiles = g_openFiles;
}

// The stream is owned from here on, since Close deletes it. A null stream leaves the file closed
// and uncounted.
bool CFileBuf::Attach(CStream* stream, uint32_t mode) {
    Close();
    m_stream = stream;
    m_mode = mode;
    if (!stream) return false;
    Counted();
    return true;
}

bool CFileBuf::Open(const char* path, uint32_t mode) {
    Close();
    m_path = path;
    // The counters and the line count restart with every open, even one that fails.
    m_smallReads = m_skippedBytes = m_lineCount = 0;
    m_loaderFlag = 0;
    if (!path || !*path) return false;

    // An id that is not registered falls through, and the text is then tried as an ordinary path.
    if (const uint32_t id = PseudoPathId(path)) {
        auto& streams = Registry().streams;
        auto it = streams.find(id);
        if (it != streams.end()) {
            // The stream is taken over: it leaves the registry so that no second file owns it.
            m_stream = it->second;
            streams.erase(it);
            m_mode = mode;
            Counted();
            return true;
        }
    }

    // Writes gather in memory; Close writes them to m_compressedTarget through
    // WriteCompressedBlock.
    if ((mode & kFileCompressed) && (mode & kFileWrite)) {
        m_compressedTarget = path;
        m_stream = new CMemoryStream();
        m_mode = mode;
        Counted();
        return true;
    }

    if ((mode & kFileCompressed) && (mode & kFileRead)) {
        // The nested open strips both flags and counts the file itself, so this branch does not
        // call Counted.
        if (!Open(path, mode & ~(kFileCompressed | kFileWholeInMemory))) return false;
        uint32_t size = 0;
        uint8_t* block = ReadCompressedBlock(*m_stream, size);
        // Data that is not a compressed block is read as it is, from the start.
        if (!block) {
            Seek(0);
        } else {
            m_stream->Close();
            delete m_stream;
            m_stream = new CMemoryStream(block, size);
        }
        // Restores the full mode, which the nested open set to the stripped one.
        m_mode = mode;
        return true;
    }

    if (mode & kFileWholeInMemory) {
        CFileBuf whole;
        // The temporary closes at the end of this branch, taking its count with it; Counted below
        // counts this file instead.
        if (!whole.Open(path, mode & ~kFileWholeInMemory)) return false;
        const int32_t size = whole.GetSize();
        // malloc gets at least 1 byte so an empty file still yields a block; the memory stream is
        // sized by the bytes actually read.
        auto* block = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
        if (!block) return false;
        const uint32_t got = size > 0 ? whole.Read(block, static_cast<uint32_t>(size)) : 0;
        m_stream = new CMemoryStream(block, got);
        m_mode = mode;
        m_path = path;
        Counted();
        return true;
    }

    // Absolute paths gain kFileVerbatim, which turns packs off in OpenFromFactory.
    if (IsAbsolutePath(path)) mode |= kFileVerbatim | kFileAbsolute;
    if (!OpenFromFactory(path, mode)) return false;
    m_mode = mode;
    Counted();
    return true;
}

bool CFileBuf::OpenFromFactory(const char* path, uint32_t mode) {
    const bool usePacks = PacksEnabled() && !(mode & kFileVerbatim);
    if (mode & kFileWrite) {
        // A create path "pack;entry", split at the first ';', opens the entry through
        // OpenPackWriter; paths over 255 characters fail.
        if ((mode & kFileCreate) && std::strchr(path, ';')) {
            const char* semi = std::strchr(path, ';');
            if (std::strlen(path) > 255) return false;
            const CRefString pack(path, static_cast<uint32_t>(semi - path));
            m_stream = OpenPackWriter(pack.c_str(), semi + 1);
            return m_stream != nullptr;
        }
        // Otherwise a created file tries a pack entry first, then the disk unless kFilePacksOnly
        // is set.
        if ((mode & kFileCreate) && usePacks) {
            m_stream = CPackDirectory::Instance().OpenEntry(path, mode);
            if (m_stream) return true;
        }
        if (mode & kFilePacksOnly) return false;
        auto* disk = new CFileStream();
        if (!disk->Open(path, mode)) {
            delete disk;
            return false;
        }
        m_stream = disk;
        return true;
    }
    // A mode with neither read nor write opens nothing.
    if (!(mode & kFileRead)) return false;
    // Read order: a pack entry with kFileListedOnly, then the disk unless kFilePacksOnly, then a
    // pack entry without kFileListedOnly. A disk file therefore comes before pack entries found
    // only by the last lookup.
    if (usePacks) m_stream = CPackDirectory::Instance().OpenEntry(path, mode | kFileListedOnly);
    if (!m_stream && !(mode & kFilePacksOnly)) {
        auto* disk = new CFileStream();
        if (disk->Open(path, mode))
            m_stream = disk;
        else
            delete disk;
    }
    if (!m_stream && usePacks) m_stream = CPackDirectory::Instance().OpenEntry(path, mode & ~kFileListedOnly);
    return m_stream != nullptr;
}

void CFileBuf::Close() {
    if (!m_stream) return;
    // The target is opened with kFileCompressed cleared so it goes to the factory instead of
    // buffering again; the memory buffer is then passed to WriteCompressedBlock.
    if ((m_mode & kFileCompressed) && (m_mode & kFileWrite) && m_stream->IsMemory()) {
        auto* memory = static_cast<CMemoryStream*>(m_stream);
        CFileBuf target;
        if (target.Open(m_compressedTarget.c_str(), m_mode & ~kFileCompressed))
            WriteCompressedBlock(*target.GetStream(), memory->GetData(), static_cast<uint32_t>(memory->Size()), 6);
    }
    // The guard keeps the count from wrapping below 0.
    if (g_openFiles > 0) --g_openFiles;
    // m_stream is cleared before the stream closes, so the object already counts as closed while
    // that runs.
    CStream* stream = m_stream;
    m_stream = nullptr;
    stream->Close();
    delete stream;
}

// ---- forwarders ----

uint32_t CFileBuf::Write(const void* buffer, uint32_t n) { return m_stream ? m_stream->Write(buffer, n) : 0; }

// With no stream there is no limit to report, so UINT32_MAX is returned.
uint32_t CFileBuf::RoomWithoutWait() const { return m_stream ? m_stream->RoomWithoutWait() : UINT32_MAX; }

uint32_t CFileBuf::Read(void* buffer, uint32_t n) {
    if (!m_stream) return 0;
    if (n < kSmallRead) ++m_smallReads;
    return m_stream->Read(buffer, n);
}

bool CFileBuf::SeekRelative(int32_t n) { return m_stream && m_stream->SeekRelative(n); }
bool CFileBuf::Seek(uint32_t position) { return m_stream && m_stream->SeekTo(position); }
// Closed files report position -1 and size 0.
int32_t CFileBuf::Tell() { return m_stream ? m_stream->Tell() : -1; }
int32_t CFileBuf::GetSize() { return m_stream ? m_stream->Size() : 0; }
bool CFileBuf::SetSize(uint32_t n) { return m_stream && m_stream->SetSize(n); }
uint8_t* CFileBuf::DetachData() { return m_stream ? m_stream->DetachData() : nullptr; }

uint8_t* CFileBuf::Skip(uint32_t n) {
    // Skipped bytes are counted even with no stream, in which case null is returned.
    m_skippedBytes += n;
    return m_stream ? m_stream->Skip(n) : nullptr;
}

// ---- binary values ----

void CFileBuf::WriteU32(uint32_t value) {
    // Little-endian: 0x11223344 is written as 44 33 22 11.
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Write(b, 4);
}

void CFileBuf::WriteU8(uint8_t value) { Write(&value, 1); }
void CFileBuf::WriteChar(char value) { Write(&value, 1); }

void CFileBuf::WriteString(const char* text) {
    if (!m_stream) return;
    // Length-prefixed with no terminator; null is written as length 0 with no bytes.
    const uint32_t n = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    WriteU32(n);
    if (n) Write(text, n);
}

void CFileBuf::WriteText(const char* text) {
    // Raw bytes only, with no length and no terminator; null or empty text writes nothing.
    if (text && *text) Write(text, static_cast<uint32_t>(std::strlen(text)));
}

uint32_t CFileBuf::ReadU32() {
    // Zeroed so any bytes a short read leaves unfilled read as 0.
    uint8_t b[4] = {0, 0, 0, 0};
    Read(b, 4);
    // The top byte is widened first so shifting it by 24 stays in unsigned range.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint8_t CFileBuf::ReadU8() {
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

bool CFileBuf::ReadString(char* buffer, uint32_t bufferSize) {
    if (!m_stream) return false;
    const uint32_t n = ReadU32();
    // Tell is already past the length word, so left is what follows it.
    const int64_t left = static_cast<int64_t>(GetSize()) - Tell();
    // The text must fit in what is left of the stream and, with its terminator, in the buffer:
    // bufferSize 16 takes n up to 15. Both failures set errno to ERANGE.
    if (static_cast<int64_t>(n) > left || static_cast<uint64_t>(n) + 1 > bufferSize) {
        errno = ERANGE;
        return false;
    }
    if (Read(buffer, n) != n) return false;
    buffer[n] = 0;
    return true;
}

bool CFileBuf::ReadStringAlloc(char** text) {
    // *text must be null or come from malloc, as it is freed first.
    std::free(*text);
    *text = nullptr;
    if (!m_stream) return false;
    const uint32_t n = ReadU32();
    const int64_t left = static_cast<int64_t>(GetSize()) - Tell();
    if (static_cast<int64_t>(n) > left) {
        errno = ERANGE;
        return false;
    }
    auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!block) return false;
    const uint32_t got = n ? Read(block, n) : 0;
    // On a short read the partial text is still terminated and handed back, with false; the caller
    // frees it either way. An n of 0 gives an empty string and true.
    block[got] = 0;
    *text = block;
    return got == n;
}

// ---- text lines ----

void CFileBuf::WriteLine(const char* text) {
    WriteText(text);
    // Lines end in CR LF; with indenting on, the next line's tabs are written straight away.
    Write("\r\n", 2);
    if (m_indenting)
        for (uint32_t i = 0; i < m_indentDepth; ++i) WriteChar('\t');
    ++m_lineCount;
}

void CFileBuf::Indent() {
    if (!m_indenting) return;
    ++m_indentDepth;
    // One tab is written now, as the current line's tabs were already written by WriteLine.
    WriteChar('\t');
}

void CFileBuf::Unindent() {
    if (!m_indenting || m_indentDepth == 0) return;
    --m_indentDepth;
    // Steps back over the last tab written so the next write replaces it; this needs the last byte
    // written to be one of those tabs.
    SeekRelative(-1);
}

bool CFileBuf::ReadLine(CRefString& line) {
    if (!m_stream || !m_stream->ReadLine(line)) return false;
    ++m_lineCount;
    return true;
}

bool CFileBuf::ReadNonBlankLine(CRefString& line) {
    // Lines of only spaces, tabs, CR and LF are skipped; on false, line holds whatever the last
    // ReadLine left.
    while (ReadLine(line)) {
        const char* p = line.c_str();
        const uint32_t n = line.Length();
        for (uint32_t i = 0; i < n; ++i)
            if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n') return true;
    }
    return false;
}

bool CFileBuf::ReadLineInto(char* buffer, uint32_t size) {
    // One static string, shared by every CFileBuf, holds the line.
    static CRefString shared;
    if (!ReadLine(shared)) return false;
    const uint32_t n = shared.Length();
    // A line too long for size fails, but it has already been read and counted.
    if (n + 1 > size) return false;
    std::memcpy(buffer, shared.c_str(), n);
    buffer[n] = 0;
    return true;
}
