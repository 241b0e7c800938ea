// Object-pointer fields: ownership, comparison, the text entry with its class checks, and the
// binary and bit-packed forms.
#include "storefront/object/CObjectPointerProperty.h"

#include <cstring>

#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CObjectPointerHolder.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// Longest class name the binary form carries.
constexpr uint32_t kMaxClassName = 255;

// Views a value record as the CObject* slot it holds; the non-const form returns a reference so
// callers can store into the slot.
CObject*& PointerAt(void* value) { return *static_cast<CObject**>(value); }
CObject* PointerAt(const void* value) { return *static_cast<CObject* const*>(value); }

}  // namespace

// The fourth argument is not kept, and the base gets no units. Because the base starts
// m_SaveAlways at 1, an empty pointer is saved unless that flag is cleared.
CObjectPointerProperty::CObjectPointerProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t,
                                               CClassInfo* requiredClass, uint32_t flags, CClassInfo* defaultClass,
                                               Setter setter)
    : CProperty(declaredName, nullptr, offset, size, flags),
      m_RequiredClass(requiredClass),
      m_DefaultClass(defaultClass),
      m_Setter(setter) {}

void CObjectPointerProperty::ConstructValue(void* value) const { PointerAt(value) = nullptr; }

// The field owns its pointee: destroying the value deletes it and leaves the slot null, so a
// second destroy deletes nothing.
void CObjectPointerProperty::DestroyValue(void* value) const {
    delete PointerAt(value);
    PointerAt(value) = nullptr;
}

// With an owner and a setter, the setter alone decides what is stored and what happens to the old
// pointee. Dynamic values have a null owner and always take the direct path below.
void CObjectPointerProperty::SetValue(CObject* owner, void* value, CObject* pointer) const {
    if (owner && m_Setter) {
        (owner->*m_Setter)(pointer);
        return;
    }
    // Storing the pointer already held must not delete it, or the slot would point at freed
    // memory.
    if (PointerAt(value) != pointer) delete PointerAt(value);
    PointerAt(value) = pointer;
}

void CObjectPointerProperty::SetToDefaultAt(CObject* owner, void* value) const {
    if (!m_DefaultClass) {
        SetValue(owner, value, nullptr);
        return;
    }
    // The default class supplies a fresh instance. It is reset only after SetValue, so a setter
    // sees the object before its defaults are applied.
    CObject* object = m_DefaultClass->CreateInstance(0, 0xFFFFFFFFu);
    SetValue(owner, value, object);
    if (object) object->ResetToDefaults();
}

// Deep copy: the destination's own pointee is deleted and replaced by a clone of the source's, or
// by null when the source holds none.
void CObjectPointerProperty::CopyValueAt(CObject*, void* dst, const void* src) const {
    CObject* source = PointerAt(src);
    delete PointerAt(dst);
    PointerAt(dst) = source ? source->Clone(0, 0xFFFFFFFFu) : nullptr;
}

bool CObjectPointerProperty::ValuesEqualAt(const void* a, const void* b) const {
    const CObject* x = PointerAt(a);
    const CObject* y = PointerAt(b);
    // Two nulls are equal and a null against a non-null is unequal; otherwise the objects compare
    // themselves.
    if (!x || !y) return x == y;
    return x->IsEqual(y);
}

// A field with a default class is never reported as default, because resetting it creates an
// object.
bool CObjectPointerProperty::IsDefaultAt(const void* value) const { return !m_DefaultClass && !PointerAt(value); }

// An empty field is written only when m_SaveAlways is set; a filled field is always written.
bool CObjectPointerProperty::ShouldSaveAt(const void* value) const { return m_SaveAlways || PointerAt(value); }

void CObjectPointerProperty::ValueToTextAt(const void* value, CRefString& out) const {
    const CObject* object = PointerAt(value);
    // The text form is the class name alone; an empty field gives empty text.
    if (object) out = object->GetClassInfo()->GetName();
    else out.Empty();
}

void CObjectPointerProperty::ValueFromTextAt(CObject* owner, void* value, const CRefString& text,
                                             CObjectFileStream* file) const {
    // No entry name is passed, so a value read this way is never treated as a foreign entry.
    ReadEntryAt(owner, value, nullptr, text, file, -1);
}

void CObjectPointerProperty::ReadEntry(CObject* object, const CRefString& entryName, const CRefString& text,
                                       CObjectFileStream* file, int32_t position) const {
    ReadEntryAt(object, FieldOf(object), &entryName, text, file, position);
}

bool CObjectPointerProperty::IsAcceptable(const CClassInfo* found) const {
    return found && found->IsDerivedFrom(m_RequiredClass) && !found->IsAbstract();
}

bool CObjectPointerProperty::CheckClass(const CClassInfo* found, const CRefString& name) const {
    // Each failure builds a message that names the class, the field, the required class and the
    // file being read, then reports it as fatal; false is returned only if that report comes back.
    const char* required = m_RequiredClass ? m_RequiredClass->GetName() : "";
    CRefString text;
    if (!found) {
        text.Format("Tried to use an unknown class \"%s\" for a \"%s\" (%s). Last file opened = \"%s\"", name.c_str(),
                    m_Name.c_str(), required, GetCurrentObjectFile().c_str());
    } else if (!found->IsDerivedFrom(m_RequiredClass)) {
        text.Format("Tried to use a %s for a %s when a %s is expected. Last file opened = \"%s\"", found->GetName(),
                    m_Name.c_str(), required, GetCurrentObjectFile().c_str());
    } else if (found->IsAbstract()) {
        text.Format("Tried to use the abstract class \"%s\" for a \"%s\" (%s). Last file opened = \"%s\"",
                    found->GetName(), m_Name.c_str(), required, GetCurrentObjectFile().c_str());
    } else {
        return true;
    }
    FatalObjectError("Invalid class type", text.c_str());
    return false;
}

void CObjectPointerProperty::ReadEntryAt(CObject* owner, void* value, const CRefString* entryName,
                                         const CRefString& text, CObjectFileStream* file, int32_t position) const {
    // An entry is foreign when it has a name that matches neither the field's name nor its
    // alternative name, ignoring case. For a field "Shape", the entry "shape" is its own, but
    // "radius" is foreign: it belongs to a pointee written without header, whose body starts at
    // that entry line.
    const bool foreign = entryName && entryName->HasText() && entryName->CompareNoCase(m_Name) != 0 &&
                         (m_AlternativeName.IsEmpty() || entryName->CompareNoCase(m_AlternativeName) != 0);
    // An own entry with empty text clears the field.
    if (!foreign && text.IsEmpty()) {
        SetValue(owner, value, nullptr);
        return;
    }
    if (foreign) {
        // A foreign entry needs a pointee to read into. If the field is empty, an object of the
        // required class is made and reset first; without a required class or an instance, the
        // entry is dropped.
        if (!PointerAt(value)) {
            CObject* object = m_RequiredClass ? m_RequiredClass->CreateInstance(0, 0xFFFFFFFFu) : nullptr;
            if (!object) return;
            SetValue(owner, value, object);
            object->ResetToDefaults();
        }
        // Passing the position lets the read start at the entry line, so the foreign line itself
        // becomes part of the pointee's body.
        ReadBody(owner, PointerAt(value), file, true, position);
        return;
    }
    CObject* current = PointerAt(value);
    // When the text names the class already held, ignoring case, the existing object is kept and
    // read again instead of being replaced.
    if (current && text.CompareNoCase(current->GetClassInfo()->GetName()) == 0) {
        ReadBody(owner, current, file, false, position);
        return;
    }
    // Otherwise any old pointee is released before the class is looked up.
    if (current) SetValue(owner, value, nullptr);
    CClassInfo* found = GetClassRegistry().Find(text, nullptr);
    // In class-only mode the named class, which may be null, is only recorded and its block
    // skipped; no object is made.
    if (m_ClassOnly) {
        const_cast<CObjectPointerProperty*>(this)->m_RecordedClass = found;
        if (file) file->SkipFollowingBlock();
        return;
    }
    // A bad class has its block skipped, so the rest of the file stays in step.
    if (!CheckClass(found, text)) {
        if (file) file->SkipFollowingBlock();
        return;
    }
    CObject* object = found->CreateInstance(0, 0xFFFFFFFFu);
    if (!object) return;
    // The new object goes straight into the slot rather than through SetValue, so no setter is
    // called before the body is read.
    PointerAt(value) = object;
    ReadBody(owner, object, file, false, position);
}

void CObjectPointerProperty::ReadBody(CObject* owner, CObject* pointee, CObjectFileStream* file, bool foreign,
                                      int32_t position) const {
    // BeginRead and ResetToDefaults run even without a file, so a pointee always starts from its
    // defaults.
    pointee->BeginRead();
    pointee->ResetToDefaults();
    if (!file) return;
    {
        // While the body is read, the current file name is extended by ":" and the field name, for
        // example "a.txt:Shape", for as long as the scope lives.
        CRefString nested(GetCurrentObjectFile());
        nested += ":";
        nested += m_Name;
        CCurrentObjectFileScope scope(nested);
        // Only a foreign entry with a known position seeks back; otherwise reading continues from
        // the current stream position.
        if (foreign && position >= 0) {
            file->Seek(static_cast<uint32_t>(position));
            pointee->ReadObjectBody(*file, true);
        } else {
            pointee->ReadObjectBody(*file, false);
        }
    }
    // Post-load hooks run after the name scope ends, and IdsOff decides whether the pointee gets a
    // holder to replace itself through.
    if (owner) AfterLoad(owner, file->IdsOff());
}

void CObjectPointerProperty::WriteNamePrefix(const CObject* object, CObjectFileStream& file) const {
    // Without header, the field's "name=" prefix is left out and the pointee's own text stands in
    // its place.
    if (m_WithHeader) CProperty::WriteNamePrefix(object, file);
}

// An empty field is written as an empty line; otherwise the object writes its text, with
// m_WithHeader telling it whether to write its header.
void CObjectPointerProperty::WriteValueAt(const void* value, CObjectFileStream& file) const {
    CObject* object = PointerAt(value);
    if (!object) {
        file.WriteLine("");
        return;
    }
    object->WriteText(file, m_WithHeader != 0);
}

void CObjectPointerProperty::WriteXmlValue(const CObject* object, CObjectFileStream& file) const {
    if (CObject* pointee = PointerAt(FieldOf(object))) pointee->WriteTagged(file);
}

// Binary layout: the counted class name, then the object's own bytes. An empty field is a
// zero-length name with no body.
void CObjectPointerProperty::WriteBinaryAt(const void* value, CObjectFileStream& file) const {
    CObject* object = PointerAt(value);
    const char* name = object ? object->GetClassInfo()->GetName() : "";
    file.WriteCountedString(name, static_cast<uint32_t>(std::strlen(name)));
    if (object) object->WriteBinary(file);
}

// Binary data is compiled from files; a class this program does not know, or one that does not fit
// the field, fails the read so that the compiled file is made again.
bool CObjectPointerProperty::ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const {
    // The field is emptied first, so a failure below leaves it either null or holding a partly
    // read object.
    SetValue(owner, value, nullptr);
    CRefString name;
    if (!file.ReadCountedString(name, kMaxClassName)) return false;
    // An empty name is the written form of a null field, and reading it succeeds.
    if (name.IsEmpty()) return true;
    CClassInfo* found = GetClassRegistry().Find(name, nullptr);
    // Unlike the text reader, a class that does not fit fails the read here instead of ending the
    // process.
    if (!IsAcceptable(found)) return false;
    CObject* object = found->CreateInstance(0, 0xFFFFFFFFu);
    if (!object) return false;
    PointerAt(value) = object;
    return object->ReadBinary(file);
}

// Bits, in order: present; if present, same class as the reference; if not, whether it is the
// required class; if not, the registry index; then the object's data. Example with required class
// A: an object of class B against a reference of class B writes 1,1 and B's data relative to the
// reference; an object of class A with no reference writes 1,0,1 and A's data alone.
void CObjectPointerProperty::WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const {
    CObject* object = PointerAt(value);
    writer.WriteBool(object != nullptr);
    if (!object) return;
    CObject* referenceObject = reference ? PointerAt(reference) : nullptr;
    CClassInfo* info = object->GetClassInfo();
    const bool sameClass = referenceObject && referenceObject->GetClassInfo() == info;
    writer.WriteBool(sameClass);
    if (!sameClass) {
        const bool required = info == m_RequiredClass;
        writer.WriteBool(required);
        if (!required) {
            int32_t index = -1;
            // The index is found by name in the same registry that the reader indexes into.
            GetClassRegistry().Find(info->GetName(), &index);
            writer.WriteListItem(GetClassRegistry(), index);
        }
    }
    object->WriteNet(writer, sameClass ? referenceObject : nullptr);
}

// The object being read holds the reference: "same class" keeps its pointee and reads into it.
void CObjectPointerProperty::ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const {
    // An absent pointee empties the field only if the bit itself was read without failure.
    if (!reader.ReadBool()) {
        if (!reader.HasFailed()) SetValue(owner, value, nullptr);
        return;
    }
    CObject* current = PointerAt(value);
    const bool sameClass = reader.ReadBool();
    if (reader.HasFailed()) return;
    CClassInfo* info = nullptr;
    // Same class means the class of the pointee already held. With none held, info stays null and
    // the message is refused below.
    if (sameClass) {
        info = current ? current->GetClassInfo() : nullptr;
    } else if (reader.ReadBool()) {
        info = m_RequiredClass;
    } else {
        const int32_t index = reader.ReadListItem(GetClassRegistry());
        if (reader.HasFailed()) return;
        info = GetClassRegistry().GetAt(static_cast<uint32_t>(index));
    }
    // This check covers a failed bit read on the required-class branch.
    if (reader.HasFailed()) return;
    // Every class, however it was signalled, must fit the field, so a message cannot place an
    // object of a class the field does not take.
    if (!IsAcceptable(info)) {
        CRefString text("An object of the message is not of a class the field ");
        text += m_Name;
        text += " takes.";
        reader.Fail("Improperly formatted network message", text);
        return;
    }
    // A pointee of the right class is kept and read into; otherwise a new one is made and stored.
    if (!current || current->GetClassInfo() != info) {
        CObject* object = info->CreateInstance(0, 0xFFFFFFFFu);
        if (!object) {
            reader.Fail("Improperly formatted network message", CRefString("An object of the message cannot be made."));
            return;
        }
        SetValue(owner, value, object);
        // The slot is read again because a setter may store something else or nothing; with
        // nothing stored there is nowhere to read into.
        current = PointerAt(value);
        if (!current) return;
    }
    (void)current->ReadNet(reader);
}

void CObjectPointerProperty::AfterLoad(CObject* object, bool flag) const {
    CObject** slot = static_cast<CObject**>(FieldOf(object));
    if (!*slot) return;
    // With the flag off, the pointee's hook gets no holder. With it on, a holder on the stack lets
    // the hook put back a replacement of the required class, or null, into this same field, and it
    // lasts only for the call.
    if (!flag) {
        (*slot)->OnLoaded(nullptr);
        return;
    }
    CObjectPointerHolder holder(slot, m_RequiredClass);
    (*slot)->OnLoaded(&holder);
}

void CObjectPointerProperty::PostLoadFixup(CObject* object) const {
    if (CObject* pointee = PointerAt(FieldOf(object))) pointee->PostLoadFixup();
}

void CObjectPointerProperty::CopyFrom(CObject* object, const CObject* source) const {
    if (CObject* pointee = PointerAt(FieldOf(object))) pointee->CopyFrom(source);
}

bool CObjectPointerProperty::MatchesName(const CRefString& name) const {
    // If the required class has fewer than two properties, no entry name matches.
    if (!m_RequiredClass || m_RequiredClass->GetPropertyCount() < 2) return false;
    return m_RequiredClass->GetProperty(1)->GetName().CompareNoCase(name) == 0;
}

CObject* CObjectPointerProperty::GetDynamicValue(const CObject* object) const {
    void* value = object->GetDynamicValue(this);
    // Null when the object has no dynamic value for this property.
    return value ? PointerAt(value) : nullptr;
}

void CObjectPointerProperty::SetDynamicValue(CObject* object, CObject* pointer) const {
    // The owner passed is null, so a setter never runs, and the old dynamic pointee is deleted as
    // for any field.
    if (void* value = object->GetOrAddDynamicValue(this)) SetValue(nullptr, value, pointer);
}
