// Text form of the dynamic-property store.
#include "storefront/object/CDynamicPropertiesProperty.h"

#include <cstring>

#include "storefront/object/CClassInfo.h"
#include "storefront/object/CDynamicPropertyStore.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// The field holds a pointer to the store; null means the object has no dynamic values.
CDynamicPropertyStore*& StoreAt(void* value) { return *static_cast<CDynamicPropertyStore**>(value); }

CDynamicPropertyStore* StoreAt(const void* value) { return *static_cast<CDynamicPropertyStore* const*>(value); }

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

}  // namespace

CDynamicPropertiesProperty::CDynamicPropertiesProperty(const char* declaredName, uint32_t offset, uint32_t size,
                                                       uint32_t, uint32_t flags)
    : CProperty(declaredName, nullptr, offset, size, flags) {}

// Only nulled, not deleted, since the field holds no store yet when an object is constructed.
void CDynamicPropertiesProperty::Construct(CObject* object) const { StoreAt(FieldOf(object)) = nullptr; }

void CDynamicPropertiesProperty::Destroy(CObject* object) const { SetToDefaultAt(object, FieldOf(object)); }

void CDynamicPropertiesProperty::SetToDefaultAt(CObject*, void* value) const {
    delete StoreAt(value);
    StoreAt(value) = nullptr;
}

// Without the self-copy guard, SetToDefaultAt would delete the source store before it is copied.
// The copy is deep: dst gets a new store of its own.
void CDynamicPropertiesProperty::CopyValueAt(CObject* owner, void* dst, const void* src) const {
    if (dst == src) return;
    SetToDefaultAt(owner, dst);
    const CDynamicPropertyStore* from = StoreAt(src);
    if (!from) return;
    StoreAt(dst) = new CDynamicPropertyStore();
    StoreAt(dst)->CopyFrom(*from);
}

bool CDynamicPropertiesProperty::ValuesEqualAt(const void* a, const void* b) const {
    const CDynamicPropertyStore* sa = StoreAt(a);
    const CDynamicPropertyStore* sb = StoreAt(b);
    // Two nulls compare equal, while a null and a store compare unequal even when the store is
    // empty.
    if (!sa || !sb) return sa == sb;
    return sa->IsEqual(*sb);
}

bool CDynamicPropertiesProperty::ShouldSaveAt(const void* value) const {
    const CDynamicPropertyStore* store = StoreAt(value);
    return store && store->GetCount() > 0;
}

void CDynamicPropertiesProperty::ValueToTextAt(const void* value, CRefString& out) const {
    const CDynamicPropertyStore* store = StoreAt(value);
    if (store && store->GetCount()) out.Format("%d", static_cast<int>(store->GetCount()));
    else out.Empty();
}

// Layout is the count line, then "{", then indented "name=value" entries, then "}". With no values
// it writes just "0", with no braces.
void CDynamicPropertiesProperty::WriteValueAt(const void* value, CObjectFileStream& file) const {
    const CDynamicPropertyStore* store = StoreAt(value);
    if (!store || !store->GetCount()) {
        file.WriteLine("0");
        return;
    }
    CRefString count;
    ValueToTextAt(value, count);
    file.WriteLine(count);
    file.WriteLine("{");
    file.Indent();
    for (uint32_t i = 0; i < store->GetCount(); ++i) {
        const CProperty* property = store->GetProperty(i);
        file.Write(property->GetName());
        file.Write("=");
        property->WriteValueAt(store->GetValue(i), file);
    }
    file.Outdent();
    file.WriteLine("}");
}

void CDynamicPropertiesProperty::ValueFromTextAt(CObject* owner, void* value, const CRefString& text,
                                                 CObjectFileStream* file) const {
    SetToDefaultAt(owner, value);
    // The count only decides whether anything is read: the loop runs until "}" or end of file, not
    // for count lines.
    if (text.ToInt() <= 0 || !file || !owner) return;
    StoreAt(value) = new CDynamicPropertyStore();
    CRefString line;
    // The line is consumed without checking that it is "{".
    file->ReadLine(line);  // "{"
    CClassInfo* info = owner->GetClassInfo();
    while (file->ReadLine(line)) {
        const char* p = SkipBlanks(line.c_str());
        if (!*p) continue;
        if (*p == '}') break;
        const char* eq = std::strchr(p, '=');
        if (!eq) continue;
        // "Width=12" gives name "Width" and entry "12"; blanks before "=" stay in the name.
        const CRefString name(p, static_cast<uint32_t>(eq - p));
        const CRefString entry(eq + 1);
        if (CProperty* property = info->FindProperty(name, nullptr)) {
            // The store may have been replaced by a nested read; ask the object for it again.
            CDynamicPropertyStore* store = StoreAt(value);
            if (!store) store = StoreAt(value) = new CDynamicPropertyStore();
            if (void* slot = store->GetOrAdd(property)) property->ValueFromTextAt(nullptr, slot, entry, file);
        } else {
            // Names this class does not know go to the object's own handler, together with the
            // stream, so that handler can read further lines itself.
            owner->ReadCustomProperties(name, entry, *file);
        }
    }
}
