// Object identities of one object stream: with identity on, objects carry an "Object ID" line and the
// file ends with the list of identifiers it refers to; with identity off nothing of this is written.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/text/CRefString.h"

class CObject;
class CObjectFileStream;

class CObjectIdTable {
public:
    static constexpr uint32_t kNoLocation = 0xFFFFFFFFu;
    static constexpr uint32_t kPlaceholder = 0x00420042u;
    enum Form : uint32_t { kText = 0, kBinary = 1, kUnknown = 2 };

    void Reset(CObjectFileStream* stream, uint32_t mode, bool idsOff);
    // Writers: before the first object, the placeholder line that Finish patches.
    void BeginTextList();
    // Binary writers: in the first object, after its marker, the u32 that Finish patches with the
    // position of the list at the end of the stream.
    void BeginBinaryList();
    // The identifier this stream gives an object it writes (1, 2, ... in order of first save).
    uint32_t IdentifierOf(const CObject* object);
    void AddSaved(const CObject* object);
    // Reader: a "Referenced Object List Location" line; reads the list once and comes back.
    void ReadTextList(const CRefString& value);
    // Binary reader, first object only: the list position after the marker, then the list there.
    // False when the position or the list lies outside the bytes.
    [[nodiscard]] bool ReadBinaryList();
    void Register(uint32_t identifier, CObject* object);
    CObject* Lookup(uint32_t identifier) const;
    void Finish();

    uint32_t GetListLocation() const { return m_listLocation; }
    bool IsListRead() const { return m_listRead; }
    const std::vector<uint32_t>& GetReferenced() const { return m_referenced; }

private:
    bool m_open = false;
    uint32_t m_listLocation = kNoLocation;
    bool m_listRead = false;
    Form m_form = kUnknown;
    uint32_t m_mode = 0;
    CObjectFileStream* m_stream = nullptr;
    bool m_idsOff = true;
    struct Identity {
        uint32_t id;
        CObject* object;
    };
    std::vector<Identity> m_identities;
    std::vector<uint32_t> m_referenced;
    std::vector<uint32_t> m_saved;
    std::vector<const CObject*> m_written;  // index + 1 is the identifier given
};

// Parses an unsigned number with automatic base: "0x" hexadecimal, a leading zero octal, else
// decimal; what does not convert gives 0.
uint32_t ParseAutoBase(const char* text);
