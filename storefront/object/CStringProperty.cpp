// Text properties: plain and translated CRefString fields, and heap character strings.
#include "storefront/object/CStringProperty.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "storefront/core/text/CStringTable.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// Marker written in place of a value that holds line breaks; compared without case when read back.
const char kMultiLine[] = "multi-line";

CRefString& TextAt(void* value) { return *static_cast<CRefString*>(value); }
const CRefString& TextAt(const void* value) { return *static_cast<const CRefString*>(value); }

// Both sides of a line stripped of blanks, tabs and line ends equal "}".
bool IsClosingLine(const CRefString& line) {
    // E.g. "  }\r\n" is a closing line, while "} x" and "}}" are not.
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p != '}') return false;
    for (++p; *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    }
    return true;
}

}  // namespace

// The fourth argument is not used; the default text is held by the base as a CRefString.
CStringProperty::CStringProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t, uint32_t flags,
                                 const char* defaultText, Setter setter)
    : CValueProperty(declaredName, nullptr, offset, size, flags, CRefString(defaultText ? defaultText : "")),
      m_Setter(setter) {}

CStringProperty* CStringProperty::MakeTranslated(const char* declaredName, uint32_t offset, uint32_t size,
                                                 uint32_t offsetAgain, uint32_t flags, const char* defaultText,
                                                 Setter setter) {
    auto* property = new CStringProperty(declaredName, offset, size, offsetAgain, flags, defaultText, setter);
    // A translated value takes the CStringPair layout in ConstructValue, DestroyValue and Assign,
    // so its field must be sized for that.
    property->m_Translated = 1;
    return property;
}

void CStringProperty::ConstructValue(void* value) const {
    // Placement new: the value is raw storage, built here and torn down only by DestroyValue.
    if (m_Translated) new (value) CStringPair();
    else new (value) CRefString();
}

void CStringProperty::DestroyValue(void* value) const {
    if (m_Translated) static_cast<CStringPair*>(value)->~CStringPair();
    else TextAt(value).~CRefString();
}

void CStringProperty::Assign(CObject* owner, void* value, const CRefString& text) const {
    // With both an owner and a setter, the setter decides how the text is stored; otherwise it is
    // written straight into the field.
    if (owner && m_Setter) (owner->*m_Setter)(text);
    else TextAt(value) = text;
    if (m_Translated) {
        // The translation follows every assignment; the string table answers the text itself when
        // it holds no translation.
        auto* pair = static_cast<CStringPair*>(value);
        pair->m_Translation = pair->m_Text;
        CStringTable::Instance().Translate(pair->m_Translation, nullptr);
    }
}

// Empty text is skipped unless the property is marked to save always.
bool CStringProperty::ShouldSaveAt(const void* value) const { return m_SaveAlways || TextAt(value).HasText(); }

void CStringProperty::ToText(const CRefString& value, CRefString& out) const { out = value; }

void CStringProperty::FromText(CObject* owner, CRefString& value, const CRefString& text,
                               CObjectFileStream* file) const {
    // Without a stream to read further lines from, even the marker text is taken literally.
    if (!file || text.CompareNoCase(kMultiLine) != 0) {
        CRefString decoded(text);
        decoded.DecodeFromFile();
        Assign(owner, &value, decoded);
        return;
    }
    CRefString gathered, line;
    // The line after the marker is read and discarded without checking that it is "{".
    file->ReadLine(line);  // "{"
    // Stops at a closing line or at the end of the stream; decoded lines are joined with "\n",
    // e.g. "a", "b", "}" gives "a\nb".
    while (file->ReadLine(line) && !IsClosingLine(line)) {
        if (gathered.HasText()) gathered += "\n";
        line.DecodeFromFile();
        gathered += line;
    }
    Assign(owner, &value, gathered);
}

void CStringProperty::WriteValueAt(const void* value, CObjectFileStream& file) const {
    const CRefString& text = TextAt(value);
    // Text without a line feed is written as one line.
    if (text.Find(u'\n') < 0) {
        file.WriteLine(text);
        return;
    }
    file.WriteLine(kMultiLine);
    // The block's lines start at the margin, so that the text reads back with its own leading tabs;
    // its own line breaks stay bare line feeds, and only the last line ends like the file's lines.
    const bool indent = file.SetIndentation(false);
    file.WriteLine("{");
    // E.g. "a\nb" writes "a", a bare "\n", then "b" followed by the stream's own line end.
    for (uint32_t start = 0;;) {
        const int32_t stop = text.Find(u'\n', start);
        CRefString part;
        if (stop < 0) {
            text.Mid(start, part);
            file.Write(part);
            file.EndLine();
            break;
        }
        text.Mid(start, static_cast<uint32_t>(stop) - start, part);
        file.Write(part);
        file.Write("\n");
        start = static_cast<uint32_t>(stop) + 1;
    }
    // Indentation is restored before "}" so the brace lines up with the property, while "{" went
    // at the margin.
    file.SetIndentation(indent);
    file.WriteLine("}");
}

void* CStringProperty::AllocValueArray(uint32_t n) const {
    // A count word in front of n values, each constructed empty.
    const size_t header = alignof(std::max_align_t);
    auto* block = static_cast<char*>(std::malloc(header + static_cast<size_t>(n) * m_Size));
    if (!block) return nullptr;
    std::memcpy(block, &n, sizeof n);
    for (uint32_t i = 0; i < n; ++i) ConstructValue(block + header + static_cast<size_t>(i) * m_Size);
    // Callers get the address past the header and must release it through FreeValueArray, which
    // reads n back from the header.
    return block + header;
}

void CStringProperty::FreeValueArray(void* values) const {
    // A null array is ignored.
    if (!values) return;
    const size_t header = alignof(std::max_align_t);
    char* block = static_cast<char*>(values) - header;
    uint32_t n = 0;
    std::memcpy(&n, block, sizeof n);
    for (uint32_t i = 0; i < n; ++i) DestroyValue(static_cast<char*>(values) + static_cast<size_t>(i) * m_Size);
    std::free(block);
}

// m_DefaultText is kept as the given pointer, not copied.
CCharPointerProperty::CCharPointerProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t,
                                           uint32_t flags, const char* defaultText, Setter setter)
    : CProperty(declaredName, nullptr, offset, size, flags), m_DefaultText(defaultText), m_Setter(setter) {}

void CCharPointerProperty::ConstructValue(void* value) const { *static_cast<char**>(value) = nullptr; }

void CCharPointerProperty::DestroyValue(void* value) const {
    std::free(*static_cast<char**>(value));
    *static_cast<char**>(value) = nullptr;
}

void CCharPointerProperty::Set(CObject* owner, void* value, const char* text) const {
    if (owner && m_Setter) {
        (owner->*m_Setter)(text);
        return;
    }
    char*& field = *static_cast<char**>(value);
    // Setting a field to its own pointer does nothing; otherwise the copy is made before the old
    // text is freed, so text may point into the old buffer.
    if (field == text) return;
    char* copy = nullptr;
    if (text) {
        const size_t n = std::strlen(text);
        copy = static_cast<char*>(std::malloc(n + 1));
        // If malloc fails the field ends null; a null text also leaves it null.
        if (copy) std::memcpy(copy, text, n + 1);
    }
    std::free(field);
    field = copy;
}

void CCharPointerProperty::SetToDefaultAt(CObject* owner, void* value) const { Set(owner, value, m_DefaultText); }

void CCharPointerProperty::CopyValueAt(CObject* owner, void* dst, const void* src) const {
    Set(owner, dst, *static_cast<char* const*>(src));
}

bool CCharPointerProperty::IsDefaultAt(const void* value) const {
    const char* field = *static_cast<char* const*>(value);
    // Null and "" count as the same empty value, so a null field matches an empty default.
    const bool fieldEmpty = !field || !*field;
    const bool defaultEmpty = !m_DefaultText || !*m_DefaultText;
    if (fieldEmpty || defaultEmpty) return fieldEmpty && defaultEmpty;
    return std::strcmp(field, m_DefaultText) == 0;
}

void CCharPointerProperty::ValueToTextAt(const void* value, CRefString& out) const {
    const char* field = *static_cast<char* const*>(value);
    // A null field reads as empty text.
    out = field ? field : "";
}

void CCharPointerProperty::ValueFromTextAt(CObject* owner, void* value, const CRefString& text,
                                           CObjectFileStream*) const {
    // Goes through Set, so the characters are copied (or handed to the setter) rather than the
    // CRefString's buffer being kept.
    Set(owner, value, text.c_str());
}
