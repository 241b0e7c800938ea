// The one file object of the library: opens a path from a mounted pack, the disk, a registered
// memory stream or the compressed form, and reads and writes typed values and text lines.
#pragma once

#include <cstdint>

#include "storefront/core/files/DataRoot.h"
#include "storefront/core/text/CRefString.h"

class CStream;

// Mode bits of CFileBuf::Open.
enum : uint32_t {
    kFileCreate = 1,          // with kFileWrite: create or truncate
    kFileWrite = 2,           // without kFileCreate: update an existing file
    kFileRead = 4,
    kFileOwnHandle = 0x10,    // pack entries: the entry opens its own handle on the pack
    kFileVerbatim = 32,       // no data-root prefix, packs not consulted
    kFilePacksOnly = 64,
    kFileAbsolute = 0x80,
    kFileMakeFolders = 0x100,
    kFileWholeInMemory = 0x200,
    kFilePackFile = 0x400,
    kFileCompressed = 0x800,
    kFileClearReadOnly = 0x1000,
    kFileListedOnly = 0x8000,
};

// The memory pseudo-path "~CFileBuf 0x" + eight hexadecimal digits names a registered stream by
// id (never by address). Registering hands the stream to whichever CFileBuf opens the path first;
// until then the caller still owns it and may unregister it.
uint32_t RegisterPseudoPathStream(CStream* stream);
void UnregisterPseudoPathStream(uint32_t id);
// The path text for an id: the id's bytes lowest first, two digits a byte, high half first.
CRefString PseudoPathFor(uint32_t id);

class CFileBuf {
public:
    CFileBuf();
    virtual ~CFileBuf();
    CFileBuf(const CFileBuf&) = delete;
    CFileBuf& operator=(const CFileBuf&) = delete;
    virtual void Close();

    [[nodiscard]] bool Open(const char* path, uint32_t mode);
    bool Attach(CStream* stream, uint32_t mode);
    bool IsOpen() const { return m_stream != nullptr; }
    CStream* GetStream() const { return m_stream; }
    uint32_t GetMode() const { return m_mode; }

    // Stream forwarders; without a stream they answer 0, false or -1.
    uint32_t Write(const void* buffer, uint32_t n);
    uint32_t Read(void* buffer, uint32_t n);
    bool SeekRelative(int32_t n);
    bool Seek(uint32_t position);
    int32_t Tell();
    int32_t GetSize();
    bool SetSize(uint32_t n);
    // What the stream takes now without a wait on the disk. Without a stream nothing waits (a
    // write then fails at once).
    uint32_t RoomWithoutWait() const;
    uint8_t* DetachData();
    uint8_t* Skip(uint32_t n);

    // Little-endian binary values.
    void WriteU32(uint32_t value);
    void WriteU8(uint8_t value);
    void WriteChar(char value);
    void WriteString(const char* text);  // u32 length, then the characters
    void WriteText(const char* text);    // the characters only
    uint32_t ReadU32();
    uint8_t ReadU8();
    // Reads a u32 length and that many characters plus a NUL into buffer, which must hold
    // length + 1 bytes (bufferSize). A length beyond the rest of the file (or the buffer) sets
    // errno to ERANGE and leaves the buffer untouched.
    bool ReadString(char* buffer, uint32_t bufferSize);
    // Frees *text (runtime heap) and replaces it with a new heap copy of the string read.
    bool ReadStringAlloc(char** text);

    // Text lines end in CR LF and are followed by one tab per indent depth.
    void WriteLine(const char* text);
    void WriteLine(const CRefString& text) { WriteLine(text.c_str()); }
    void Indent();
    void Unindent();
    void SetIndent(bool on) { m_indenting = on; }
    void DisableIndent() { m_indenting = false; }
    bool IsIndenting() const { return m_indenting; }
    uint32_t GetIndentDepth() const { return m_indentDepth; }
    bool ReadLine(CRefString& line);
    bool ReadNonBlankLine(CRefString& line);
    bool ReadLineInto(char* buffer, uint32_t size);

    CRefString GetPath() const { return m_path; }
    void SetFlag() { m_loaderFlag = 1; }
    uint8_t GetFlag() const { return m_loaderFlag; }
    uint32_t GetLineCount() const { return m_lineCount; }
    uint32_t GetSmallReadCount() const { return m_smallReads; }
    uint32_t GetSkippedBytes() const { return m_skippedBytes; }

    // Copies the whole contents into another open file; false when a read or write falls short.
    bool CopyTo(CFileBuf& destination, void (*progress)(float));
    // Writes a copy to path through a temporary file beside it, renamed over the target only
    // when every byte arrived; a pack entry that covers the path is rewritten in place.
    bool CopyToPath(const char* path, uint32_t mode, void (*progress)(float));
    static bool CopyFileBuf(const char* source, uint32_t sourceMode, const char* destination,
                            uint32_t destinationMode, void (*progress)(float));
    bool ContentEquals(CFileBuf& other);
    bool MoveBlock(uint32_t destination, uint32_t source, uint32_t n);
    static bool Exists(const char* path, uint32_t flags);
    static bool FindInPacks(const char* path, uint32_t mode);

    static uint32_t GetOpenFileCount();
    static uint32_t GetPeakOpenFileCount();

private:
    // CopyToPath for a path beneath "Cache/".
    bool CopyToCacheFile(const char* path, void (*progress)(float));

    bool OpenFromFactory(const char* path, uint32_t mode);
    void Counted();

    CStream* m_stream = nullptr;
    uint32_t m_indentDepth = 0;
    bool m_indenting = true;
    uint32_t m_mode = 0;
    uint32_t m_smallReads = 0;
    uint32_t m_skippedBytes = 0;
    uint8_t m_loaderFlag = 0;
    CRefString m_path;
    CRefString m_compressedTarget;
    uint32_t m_lineCount = 0;
};
