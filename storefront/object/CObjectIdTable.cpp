// Identity table of object streams (text and binary forms).
#include "storefront/object/CObjectIdTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "storefront/object/CObjectFileStream.h"

namespace {

const char kLocationName[] = "Referenced Object List Location";
const char kListName[] = "Referenced Objects";
constexpr uint32_t kBinaryListMarker = 0x12345678u;
constexpr uint32_t kBinaryPlaceholder = 42;

// A line of the list, past its leading blanks, tabs and line ends, cut to 199 characters.
bool ReadListLine(CObjectFileStream& stream, CRefString& out) {
    CRefString line;
    if (!stream.ReadLine(line)) return false;
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    uint32_t n = 0;
    while (p[n] && n < 199) ++n;
    out.Assign(p, n);
    return true;
}

}  // namespace

uint32_t ParseAutoBase(const char* text) {
    if (!text) return 0;
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 0));
}

void CObjectIdTable::Reset(CObjectFileStream* stream, uint32_t mode, bool idsOff) {
    m_open = true;
    m_mode = mode;
    m_idsOff = idsOff;
    m_stream = stream;
    m_listLocation = kNoLocation;
    m_listRead = false;
}

void CObjectIdTable::BeginTextList() {
    // The list location is set below, so the placeholder is written at most once per open, and
    // never without a stream.
    if (m_listLocation != kNoLocation || !m_stream) return;
    m_form = kText;
    m_stream->Write("");  // the indentation, so that the patch lands on the name itself
    // The position kept is that of the name after the tabs, and the placeholder prints as eight
    // hex digits like any real position, so Finish can overwrite the line in place without
    // shifting the bytes after it.
    m_listLocation = m_stream->Tell();
    char line[80];
    std::snprintf(line, sizeof line, "%s=0x%08X", kLocationName, kPlaceholder);
    m_stream->WriteLine(line);
}

void CObjectIdTable::BeginBinaryList() {
    if (m_listLocation != kNoLocation || !m_stream) return;
    m_form = kBinary;
    m_listLocation = m_stream->Tell();
    // Reserves four bytes, the width of the position Finish writes there.
    m_stream->WriteU32(kBinaryPlaceholder);
}

bool CObjectIdTable::ReadBinaryList() {
    if (m_listLocation != kNoLocation || !m_stream) return true;
    uint32_t target = 0;
    // When the word cannot be read, no location is set and the answer is false.
    if (!m_stream->ReadU32(target)) return false;
    const uint32_t back = m_stream->Tell();
    // Set before checking, so the list is looked for at most once, even when it proves invalid.
    m_listLocation = back;
    const uint32_t size = static_cast<uint32_t>(m_stream->GetBytes().size());
    // The target must leave room for the marker and the count: with 100 bytes, a target of 95
    // leaves 5 and fails; testing target against size first avoids an unsigned wrap.
    if (target > size || size - target < 8) return false;
    m_stream->Seek(target);
    uint32_t marker = 0, count = 0;
    // A count larger than the remaining words fails before any identifier is read.
    bool ok = m_stream->ReadU32(marker) && m_stream->ReadU32(count) && count <= m_stream->BytesLeft() / 4;
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t id = 0;
        ok = m_stream->ReadU32(id);
        m_referenced.push_back(id);
    }
    m_listRead = ok;
    // In both outcomes the stream returns to just after the position word.
    m_stream->Seek(back);
    return ok;
}

uint32_t CObjectIdTable::IdentifierOf(const CObject* object) {
    // A linear search gives identifiers from 1 in order of first sight; an object seen again gets
    // its earlier number.
    auto it = std::find(m_written.begin(), m_written.end(), object);
    if (it == m_written.end()) {
        m_written.push_back(object);
        return static_cast<uint32_t>(m_written.size());
    }
    return static_cast<uint32_t>(it - m_written.begin()) + 1;
}

void CObjectIdTable::AddSaved(const CObject* object) { m_saved.push_back(IdentifierOf(object)); }

void CObjectIdTable::ReadTextList(const CRefString& value) {
    if (m_listLocation != kNoLocation || !m_stream) return;
    // The value is the byte position of the list; a value that does not convert gives 0.
    const uint32_t target = ParseAutoBase(value.c_str());
    const uint32_t back = m_stream->Tell();
    m_listLocation = back;
    m_stream->Seek(target);
    CRefString line;
    // Only when the list name (any case) stands at that position is the list marked read;
    // otherwise Register keeps every identity.
    if (ReadListLine(*m_stream, line) && line.CompareNoCase(kListName) == 0) {
        m_listRead = true;
        ReadListLine(*m_stream, line);  // "{"
        if (ReadListLine(*m_stream, line)) {
            // The count only reserves room; it is bounded by what the file can hold.
            const int32_t count = line.ToInt();
            if (count > 0) m_referenced.reserve(std::min<size_t>(count, m_stream->GetBytes().size()));
        }
        // Reads identifiers until a line starting with "}" or the end of the bytes.
        while (ReadListLine(*m_stream, line) && !(line.Length() && line.c_str()[0] == '}')) {
            m_referenced.push_back(ParseAutoBase(line.c_str()));
        }
    }
    // Reading goes on from the line after the location line.
    m_stream->Seek(back);
}

void CObjectIdTable::Register(uint32_t identifier, CObject* object) {
    if (m_idsOff) return;
    // Once a list has been read, only the identifiers in it are registered.
    if (m_listRead && std::find(m_referenced.begin(), m_referenced.end(), identifier) == m_referenced.end()) return;
    m_identities.push_back({identifier, object});
}

CObject* CObjectIdTable::Lookup(uint32_t identifier) const {
    // Lookup is linear, and the first registration of an identifier wins.
    for (const Identity& i : m_identities) {
        if (i.id == identifier) return i.object;
    }
    return nullptr;
}

void CObjectIdTable::Finish() {
    if (!m_open) return;
    m_open = false;
    // Nothing is appended for read streams, with identity off, or when no Begin call left a
    // placeholder.
    if (m_idsOff || (m_mode & CObjectFileStream::kRead) || !m_stream) return;
    if (m_listLocation == kNoLocation) return;
    if (m_form == kBinary) {
        // Appends the marker, the count and the identifiers, then puts the list's start into the
        // reserved word: a list at 200 with 2 identifiers ends at 216.
        const uint32_t listAt = m_stream->Tell();
        m_stream->WriteU32(kBinaryListMarker);
        m_stream->WriteU32(static_cast<uint32_t>(m_referenced.size()));
        for (uint32_t id : m_referenced) m_stream->WriteU32(id);
        const uint32_t end = m_stream->Tell();
        m_stream->Seek(m_listLocation);
        m_stream->WriteU32(listAt);
        m_stream->Seek(end);
        return;
    }
    if (m_form != kText) return;
    const uint32_t back = m_stream->Tell();
    const uint32_t listAt = back;
    m_stream->WriteLine(kListName);
    m_stream->WriteLine("{");
    m_stream->Indent();
    char line[80];
    std::snprintf(line, sizeof line, "%d", static_cast<int>(m_referenced.size()));
    m_stream->WriteLine(line);
    for (uint32_t id : m_referenced) {
        std::snprintf(line, sizeof line, "0x%08X", id);
        m_stream->WriteLine(line);
        // An identifier that no object of this file was saved under gets an Error line right after
        // it.
        if (std::find(m_saved.begin(), m_saved.end(), id) == m_saved.end()) {
            m_stream->WriteLine("Error=/\\is referenced but not saved in this file/\\");
        }
    }
    m_stream->Outdent();
    m_stream->WriteLine("}");
    const uint32_t end = m_stream->Tell();
    // The placeholder line is overwritten with the real position at the same width, and the stream
    // goes back to the end so later writes append.
    m_stream->Seek(m_listLocation);
    std::snprintf(line, sizeof line, "%s=0x%08X", kLocationName, listAt);
    m_stream->Write(line);
    m_stream->Seek(end);
}
