// A skin's frame or font: the index of an entry of the frame or font library, written as its name.
#pragma once

#include "storefront/object/CListItemProperty.h"

// An empty text is none (-1), not the library's first entry: a skin that names no piece or font
// draws without it and falls back as its theme says. A name the library does not hold ends the
// process with the library's missing-item report, as every list item does.
class CSkinItemProperty : public CListItemProperty {
public:
    static constexpr int32_t kNone = -1;

    CSkinItemProperty(const char* declaredName, uint32_t offset, uint32_t size, CNamedList* list);

    CProperty* Clone() const override { return new CSkinItemProperty(*this); }
    void SetToDefaultAt(CObject* owner, void* value) const override;
    bool IsDefaultAt(const void* value) const override;
    bool ShouldSaveAt(const void* value) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    // A present flag goes first, so that none does not come back as the first entry.
    void WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const override;
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;
};
