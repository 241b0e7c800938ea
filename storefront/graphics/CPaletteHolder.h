// The reflective object that carries one palette, and the dynamic property through which a frame
// owns one.
#pragma once

#include "storefront/blit/CPalette.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/ClassDeclare.h"

class CPaletteHolder : public CObject {
    OM_DECLARE_CLASS(CPaletteHolder)
public:
    CPaletteHolder() { InitPropertyDefaults(); }
    ~CPaletteHolder() override { DestroyProperties(); }

    CPalette& GetPalette() { return m_Palette; }
    const CPalette& GetPalette() const { return m_Palette; }
    // A copy of the palette travels with the object's own copies.
    void CopyCompatible(const CObject* source) override;

private:
    CPalette m_Palette;
};

// A value that owns one CPaletteHolder, or null; kept in an object's store of dynamic values. Its
// text is the holder's class name: a holder has no persistent fields, so its block is empty and a
// block that follows the line is skipped when read.
class CPaletteHolderProperty : public CProperty {
public:
    explicit CPaletteHolderProperty(const char* declaredName);

    CPaletteHolderProperty* Clone() const override { return new CPaletteHolderProperty(*this); }
    bool HasSimpleValue() const override { return true; }
    void ConstructValue(void* value) const override;
    void DestroyValue(void* value) const override;
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool ValuesEqualAt(const void* a, const void* b) const override;
    bool IsDefaultAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    // An empty text removes the holder; a class other than the holder's is ignored.
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    // The compact forms carry what the text carries: the holder's class name, or nothing.
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;

    // The holder in the object's dynamic store, or null.
    CPaletteHolder* GetDynamicValue(const CObject* object) const;
    // Stores the holder (which the object then owns), deleting an earlier one.
    void SetDynamicValue(CObject* object, CPaletteHolder* holder) const;
};
