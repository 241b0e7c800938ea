// Shared behaviour of property descriptors.
#include "storefront/object/CProperty.h"

#include <cstdlib>
#include <cstring>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"

// The declared name may carry a category before the first '/': "Display/Color" gives category
// "Display" and name "Color", while "A/B/C" gives "A" and "B/C". A null name becomes empty, the
// region starts as the field itself and the member name starts as the name.
CProperty::CProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t flags)
    : m_Offset(offset), m_Size(size), m_RegionOffset(offset), m_RegionSize(size), m_Flags(flags) {
    const char* name = declaredName ? declaredName : "";
    const char* slash = std::strchr(name, '/');
    if (slash) {
        m_Category.Assign(name, static_cast<uint32_t>(slash - name));
        m_Name = slash + 1;
    } else {
        m_Name = name;
    }
    m_MemberName = m_Name;
    if (units) m_Units = units;
}

CProperty::~CProperty() = default;

// Default text form: the value's text on one line.
void CProperty::WriteValueAt(const void* value, CObjectFileStream& file) const {
    CRefString text;
    ValueToTextAt(value, text);
    file.WriteLine(text);
}

// A plain byte offset from the object's start, as OM_FIELD_OFFSET yields it.
void* CProperty::FieldOf(CObject* object) const { return reinterpret_cast<char*>(object) + m_Offset; }

const void* CProperty::FieldOf(const CObject* object) const {
    return reinterpret_cast<const char*>(object) + m_Offset;
}

void CProperty::SetToDefault(CObject* object) const { SetToDefaultAt(object, FieldOf(object)); }

// A source property lets the value come from a field at another offset; null means the same field.
void CProperty::CopyValue(CObject* dst, const CObject* src, const CProperty* srcProperty) const {
    const CProperty* from = srcProperty ? srcProperty : this;
    CopyValueAt(dst, FieldOf(dst), from->FieldOf(src));
}

bool CProperty::ValuesEqual(const CObject* a, const CObject* b, const CProperty* propertyB) const {
    const CProperty* other = propertyB ? propertyB : this;
    return ValuesEqualAt(FieldOf(a), other->FieldOf(b));
}

bool CProperty::IsDefault(const CObject* object) const { return IsDefaultAt(FieldOf(object)); }

bool CProperty::ShouldSave(const CObject* object) const { return ShouldSaveAt(FieldOf(object)); }

void CProperty::ValueToText(const CObject* object, CRefString& out) const { ValueToTextAt(FieldOf(object), out); }

void CProperty::ValueFromText(CObject* object, const CRefString& text, CObjectFileStream* file) const {
    ValueFromTextAt(object, FieldOf(object), text, file);
}

// The base ignores the entry name and position; only subclasses that read nested blocks use them.
void CProperty::ReadEntry(CObject* object, const CRefString&, const CRefString& text, CObjectFileStream* file,
                          int32_t) const {
    ValueFromText(object, text, file);
}

// Writes "name=" with no line end, so the value's line follows on the same line.
void CProperty::WriteNamePrefix(const CObject*, CObjectFileStream& file) const {
    file.Write(m_Name);
    file.Write("=");
}

void CProperty::WriteValue(const CObject* object, CObjectFileStream& file) const {
    WriteValueAt(FieldOf(object), file);
}

// For example, the name "Is it?" gives "<Is_it_>", then the value, then "</Is_it_>" and a line
// end.
void CProperty::WriteXml(const CObject* object, CObjectFileStream& file) const {
    CRefString tag, open, close;
    MakeTagName(m_Name, tag);
    MakeOpenTag(tag, open);
    MakeCloseTag(tag, close);
    file.Write(open);
    WriteXmlValue(object, file);
    file.WriteLine(close);
}

void CProperty::WriteXmlValue(const CObject* object, CObjectFileStream& file) const {
    CRefString text;
    ValueToText(object, text);
    file.Write(text);
}

// Single values come from the block allocator, which is handed the same size again when the block
// is freed.
void* CProperty::AllocValue() const { return AllocBlock(m_Size); }

void CProperty::FreeValue(void* block) const { FreeBlock(block, m_Size); }

// The count is widened to size_t before multiplying, so a large n times m_Size does not wrap in 32
// bits.
void* CProperty::AllocValueArray(uint32_t n) const { return std::malloc(static_cast<size_t>(n) * m_Size); }

void CProperty::FreeValueArray(void* block) const { std::free(block); }

// Moves the region rather than the field; memmove allows the source and destination blocks to
// overlap.
void CProperty::MoveValue(void* dst, const void* src) const { std::memmove(dst, src, m_RegionSize); }

bool CProperty::HasDynamicValue(const CObject* object) const { return object->HasDynamicValue(this); }

bool CProperty::RemoveDynamicValue(CObject* object) const { return object->RemoveDynamicValue(this); }

void AddPropertyToClassTree(CClassInfo* classInfo, CProperty* property, const char* helpText) {
    // Null arguments do nothing, and the help text is only set when one is given.
    if (!classInfo || !property) return;
    property->MarkAddedToTree();
    classInfo->AddTreeProperty(property, 0);
    if (helpText) property->SetHelpText(helpText);
}

// Only these four characters are replaced; every other character passes into the tag unchanged.
void MakeTagName(const CRefString& name, CRefString& out) {
    out = name;
    out.ReplaceChar(' ', '_');
    out.ReplaceChar('?', '_');
    out.ReplaceChar('&', '_');
    out.ReplaceChar('\'', '_');
}

void MakeOpenTag(const CRefString& name, CRefString& out) {
    out = "<";
    out += name;
    out += ">";
}

void MakeCloseTag(const CRefString& name, CRefString& out) {
    out = "</";
    out += name;
    out += ">";
}
