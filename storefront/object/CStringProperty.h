// Text fields: CRefString fields (plain, or with a kept translation), written on their entry line
// or, when they hold line breaks, as a "multi-line" block; and plain heap character strings.
#pragma once

#include "storefront/object/CProperty.h"
#include "storefront/object/CValueProperty.h"

// The field of a translated text: the text followed by its translation.
struct CStringPair {
    CRefString m_Text;
    CRefString m_Translation;
};

class CStringProperty : public CValueProperty<CStringProperty, CRefString> {
public:
    using Setter = void (CObject::*)(CRefString);

    CStringProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                    const char* defaultText, Setter setter);
    // The translated variant: the field is a CStringPair.
    static CStringProperty* MakeTranslated(const char* declaredName, uint32_t offset, uint32_t size,
                                           uint32_t offsetAgain, uint32_t flags, const char* defaultText,
                                           Setter setter);

    void ConstructValue(void* value) const override;
    void DestroyValue(void* value) const override;
    bool ShouldSaveAt(const void* value) const override;
    void WriteValueAt(const void* value, CObjectFileStream& file) const override;
    void* AllocValueArray(uint32_t n) const override;
    void FreeValueArray(void* block) const override;
    OM_VALUE_PROPERTY_FORMS(CRefString);

    void SetDefaultText(const CRefString& text) { m_Default = text; }
    void SetDefaultText(const char* text) { m_Default = text ? text : ""; }
    const CRefString& GetDefaultText() const { return m_Default; }
    bool IsTranslated() const { return m_Translated != 0; }

private:
    friend class CValueProperty<CStringProperty, CRefString>;
    // The default and copies go through the setter and keep the translation current; texts compare
    // case-sensitively.
    void StoreDefault(CObject* owner, CRefString& field) const { Assign(owner, &field, m_Default); }
    void StoreCopy(CObject* owner, CRefString& dst, const CRefString& src) const { Assign(owner, &dst, src); }
    bool Same(const CRefString& a, const CRefString& b) const { return a.Compare(b) == 0; }
    void Assign(CObject* owner, void* value, const CRefString& text) const;

    uint8_t m_Translated = 0;
    Setter m_Setter;
};

class CCharPointerProperty : public CProperty {
public:
    using Setter = void (CObject::*)(const char*);

    CCharPointerProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                         uint32_t flags, const char* defaultText, Setter setter);

    CProperty* Clone() const override { return new CCharPointerProperty(*this); }
    bool HasSimpleValue() const override { return true; }
    void ConstructValue(void* value) const override;
    void DestroyValue(void* value) const override;
    void Construct(CObject* object) const override { ConstructValue(FieldOf(object)); }
    void Destroy(CObject* object) const override { DestroyValue(FieldOf(object)); }
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool IsDefaultAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    // The text through the coder's string form; null goes as "".
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;

    void SetDefaultText(const char* text) { m_DefaultText = text; }

private:
    void Set(CObject* owner, void* value, const char* text) const;

    const char* m_DefaultText;
    Setter m_Setter;
};
