// 32-bit float fields, with optional limits and named values.
#pragma once

#include "storefront/object/CNamedFloatList.h"
#include "storefront/object/CProperty.h"

class CFloatValueConverter;

class CFloatProperty : public CProperty {
public:
    using Setter = void (CObject::*)(float);

    CFloatProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                   float defaultValue, Setter setter, float min, float max, float scale);
    CFloatProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                   uint32_t flags, float defaultValue, Setter setter, float min, float max, float scale);
    CFloatProperty(const CFloatProperty& other);
    ~CFloatProperty() override;

    CProperty* Clone() const override { return new CFloatProperty(*this); }
    bool HasSimpleValue() const override { return true; }
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool ValuesEqualAt(const void* a, const void* b) const override;
    bool IsDefaultAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;
    virtual void ValueFromTextUnclamped(CObject* object, const CRefString& text) const;

    void AddName(float value, const char* name);
    const CNamedFloatList* GetNames() const { return m_Names; }
    // The value in the object's dynamic store, else the default.
    float GetDynamicValue(const CObject* object) const;
    void SetDynamicValue(CObject* object, float value) const;

private:
    void Store(CObject* owner, void* value, float v) const;

    float m_Min;
    float m_Max;
    float m_Scale;
    float m_Default;
    Setter m_Setter;
    const CFloatValueConverter* m_Converter;
    CNamedFloatList* m_Names = nullptr;
};
