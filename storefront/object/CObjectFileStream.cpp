// The object text stream over an in-memory copy of its file.
#include "storefront/object/CObjectFileStream.h"

#include <cstring>

#include "storefront/object/CObjectIdTable.h"
#include "storefront/object/ObjectFileIo.h"

CObjectFileStream::CObjectFileStream() : m_ids(std::make_unique<CObjectIdTable>()) {}

CObjectFileStream::~CObjectFileStream() { Close(); }

bool CObjectFileStream::Open(const char* path, uint32_t mode, bool idsOff) {
    // Closing first lets a stream still open for writing put its bytes on disk before they are
    // cleared on the next line.
    Close();
    m_bytes.clear();
    m_toDisk = false;
    if (mode & kWrite) {
        if (!objectio::IsWritable(path, mode)) return false;
        m_toDisk = true;
    } else if (!objectio::ReadWholeFile(path, mode, m_bytes)) {
        return false;
    }
    m_path = path;
    // Passing m_bytes itself makes Attach skip its copy and its Close, so the path and disk flag
    // set above survive.
    return Attach(m_bytes, mode, idsOff);
}

bool CObjectFileStream::Attach(const std::string& bytes, uint32_t mode, bool idsOff) {
    // For outside bytes, any open stream is closed and the bytes copied; such a stream has no path
    // and writes nothing to disk at Close.
    if (&bytes != &m_bytes) {
        Close();
        m_bytes = bytes;
        m_path = "";
        m_toDisk = false;
    }
    // Editors may put a UTF-8 byte-order mark in front of the class line; it is no part of the text.
    if (!(mode & kWrite) && m_bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) m_bytes.erase(0, 3);
    // All per-open state starts over, and the identity table is bound to this stream with the same
    // mode and identity setting.
    m_pos = 0;
    m_mode = mode;
    m_level = 0;
    m_indent = true;
    m_atLineStart = true;
    m_idsOff = idsOff;
    m_open = true;
    m_finished = false;
    m_skippedLines = false;
    m_unwritable = false;
    m_ids->Reset(this, mode, idsOff);
    return true;
}

void CObjectFileStream::Finish() {
    // Close calls Finish again, so repeated calls must do nothing; otherwise the identity list
    // would be appended twice.
    if (!m_open || m_finished) return;
    m_finished = true;
    m_ids->Finish();
}

bool CObjectFileStream::Close() {
    if (!m_open) return true;
    // Finish must come before the disk write so the identity list it appends is part of the saved
    // bytes.
    Finish();
    m_open = false;
    bool ok = true;
    // A failed replace shows only in the return value; the stream counts as closed either way.
    if (m_toDisk) ok = objectio::ReplaceFile(m_path.c_str(), m_mode, m_bytes);
    m_toDisk = false;
    return ok;
}

bool CObjectFileStream::ReadLine(CRefString& out) {
    if (m_pos >= m_bytes.size()) {
        out.Empty();
        return false;
    }
    const char* data = m_bytes.data();
    const size_t size = m_bytes.size();
    size_t end = m_pos;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    out.Assign(data + m_pos, static_cast<uint32_t>(end - m_pos));
    // CR LF counts as one line end, but LF CR gives an empty line for the CR.
    if (end < size && data[end] == '\r') ++end;
    if (end < size && data[end] == '\n') ++end;
    m_pos = static_cast<uint32_t>(end);
    return true;
}

bool CObjectFileStream::ReadNonBlankLine(CRefString& out) {
    while (ReadLine(out)) {
        const char* p = out.c_str();
        const uint32_t n = out.Length();
        for (uint32_t i = 0; i < n; ++i) {
            // Empty lines and lines of only blanks, tabs and line ends are passed over; at the end
            // of the bytes the answer is false with out empty.
            if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n') return true;
        }
    }
    return false;
}

void CObjectFileStream::Seek(uint32_t pos) {
    // The position is clamped to the size, and line start is judged by the byte before, so a seek
    // into the middle of a line adds no tabs on the next write.
    m_pos = pos > m_bytes.size() ? static_cast<uint32_t>(m_bytes.size()) : pos;
    m_atLineStart = m_pos == 0 || m_bytes[m_pos - 1] == '\n';
}

void CObjectFileStream::PutBytes(const char* data, size_t n) {
    if (!n) return;
    // Overwrites what lies under the position and appends the rest: with 10 bytes, position 8 and
    // 5 new bytes, 2 are overwritten, 3 appended, and the position becomes 13.
    if (m_pos < m_bytes.size()) {
        const size_t over = std::min(n, m_bytes.size() - m_pos);
        std::memcpy(&m_bytes[m_pos], data, over);
        if (over < n) m_bytes.append(data + over, n - over);
    } else {
        m_bytes.append(data, n);
    }
    m_pos += static_cast<uint32_t>(n);
}

void CObjectFileStream::Write(const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    // Only the first write of a line gets m_level tabs, put in chunks of at most 64: level 70
    // writes 64, then 6.
    if (m_atLineStart && m_indent) {
        static const std::string tabs(64, '\t');
        for (uint32_t left = m_level; left;) {
            const uint32_t step = left > 64 ? 64 : left;
            PutBytes(tabs.data(), step);
            left -= step;
        }
    }
    m_atLineStart = false;
    PutBytes(text, n);
}

void CObjectFileStream::Write(const CRefString& text) {
    // Texts go into the file in their file form: wide text as hexadecimal units, and a literal
    // marker of that form escaped, so that reading gives back the exact text.
    CRefString encoded;
    text.EncodeForFile(encoded);
    // Write("") puts only the indentation, so the tabs land before the encoded text.
    if (m_atLineStart) Write("");
    PutBytes(encoded.c_str(), encoded.Length());
    m_atLineStart = false;
}

void CObjectFileStream::WriteLine(const char* text) {
    Write(text);
    EndLine();
}

void CObjectFileStream::WriteLine(const CRefString& text) {
    Write(text);
    EndLine();
}

void CObjectFileStream::EndLine() {
    // Lines always end in CR LF, whatever the platform.
    PutBytes("\r\n", 2);
    m_atLineStart = true;
}

bool CObjectFileStream::SetIndentation(bool on) {
    const bool was = m_indent;
    m_indent = on;
    return was;
}

void CObjectFileStream::SkipFollowingBlock() {
    // The start is kept so that when no block follows, the stream is left where it was.
    const uint32_t back = Tell();
    CRefString line;
    if (!ReadNonBlankLine(line)) {
        Seek(back);
        return;
    }
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '{') {
        Seek(back);
        return;
    }
    // Only the first non-blank character of each line counts, so "{", "{", "}", "}" gives depths
    // 2, 1, 0; an unclosed block consumes the rest of the bytes.
    for (uint32_t depth = 1; depth && ReadLine(line);) {
        p = line.c_str();
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '{') ++depth;
        else if (*p == '}') --depth;
    }
}
