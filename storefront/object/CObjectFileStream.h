// The stream through which objects are read and written as text: the whole file in memory, a single
// position shared by reading and writing, CR LF line ends and tab indentation, and the identity table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storefront/core/text/CRefString.h"

class CObjectIdTable;

class CObjectFileStream {
public:
    // Open mode bits, as the library's file buffer numbers them.
    static constexpr uint32_t kCreate = 1;
    static constexpr uint32_t kWrite = 2;
    static constexpr uint32_t kRead = 4;
    static constexpr uint32_t kSkipWritableCheck = 0x100;
    static constexpr uint32_t kWholeFile = 0x200;
    static constexpr uint32_t kDirectWrite = 0x800;

    CObjectFileStream();
    ~CObjectFileStream();
    CObjectFileStream(const CObjectFileStream&) = delete;
    CObjectFileStream& operator=(const CObjectFileStream&) = delete;

    // Reading reads the whole file; writing starts empty and puts the bytes in place at Close.
    bool Open(const char* path, uint32_t mode, bool idsOff);
    // A stream over bytes in memory (nothing is written anywhere at Close).
    bool Attach(const std::string& bytes, uint32_t mode, bool idsOff);
    // Once per open: finishes the identity table.
    void Finish();
    // Finish, then (for a file opened for writing) the bytes go to disk; false when that fails.
    bool Close();
    bool IsOpen() const { return m_open; }
    bool IdsOff() const { return m_idsOff; }
    uint32_t GetMode() const { return m_mode; }
    const CRefString& GetPath() const { return m_path; }

    // Reading: one line without its end (CR LF, LF or a lone CR); false at the end of the bytes.
    bool ReadLine(CRefString& out);
    // The next line that holds more than blanks, tabs and line ends.
    bool ReadNonBlankLine(CRefString& out);
    // Skips a "{" ... "}" block (nested blocks included) that follows; when the next line does not
    // open one, the position stays.
    void SkipFollowingBlock();
    uint32_t Tell() const { return m_pos; }
    void Seek(uint32_t pos);
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    const std::string& GetBytes() const { return m_bytes; }

    // Writing, at the current position (overwriting what is there, appending past the end). The
    // first write of a line puts the indentation tabs in front of it.
    void Write(const char* text);
    void Write(const CRefString& text);
    void WriteLine(const char* text);
    void WriteLine(const CRefString& text);
    void EndLine();
    void Indent() { ++m_level; }
    void Outdent() {
        if (m_level) --m_level;
    }
    // Answers the previous setting.
    bool SetIndentation(bool on);
    bool GetIndentation() const { return m_indent; }

    // Binary form: little-endian words and raw bytes at the position. A read that needs more bytes
    // than are left fails and does not move.
    void WriteU32(uint32_t value);
    void WriteU8(uint8_t value);
    void WriteBytes(const void* data, uint32_t n);
    // A u32 length, then the characters without a terminator.
    void WriteCountedString(const char* text, uint32_t n);
    [[nodiscard]] bool ReadU32(uint32_t& out);
    [[nodiscard]] bool ReadU8(uint8_t& out);
    [[nodiscard]] bool ReadBytes(void* out, uint32_t n);
    // A counted string; fails when the length runs past the end or beyond maxLength.
    [[nodiscard]] bool ReadCountedString(CRefString& out, uint32_t maxLength);
    uint32_t BytesLeft() const { return m_pos < m_bytes.size() ? static_cast<uint32_t>(m_bytes.size() - m_pos) : 0; }

    CObjectIdTable& GetIdTable() { return *m_ids; }

    // Set when the reader passed over a line it did not understand (an unknown property, a line
    // without "="): such a file is not rewritten in canonical form, which would drop the line.
    void NoteSkippedLine() { m_skippedLines = true; }
    bool HasSkippedLines() const { return m_skippedLines; }

    // Set when a value could not be put in the binary form (its type has none): the bytes written
    // then stand for less than the object, and must not be kept.
    void NoteUnwritableValue() { m_unwritable = true; }
    bool HasUnwritableValues() const { return m_unwritable; }

private:
    void PutBytes(const char* data, size_t n);

    std::string m_bytes;
    CRefString m_path;
    uint32_t m_pos = 0;
    uint32_t m_mode = 0;
    uint32_t m_level = 0;
    bool m_indent = true;
    bool m_atLineStart = true;
    bool m_open = false;
    bool m_toDisk = false;
    bool m_idsOff = true;
    bool m_finished = false;
    bool m_skippedLines = false;
    bool m_unwritable = false;
    std::unique_ptr<CObjectIdTable> m_ids;
};
