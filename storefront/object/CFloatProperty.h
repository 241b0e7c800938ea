// 32-bit float fields, with optional limits and named values.
#pragma once

#include "storefront/object/CNamedFloatList.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/CValueProperty.h"

class CFloatValueConverter;

class CFloatProperty : public CValueProperty<CFloatProperty, float> {
public:
    using Setter = void (CObject::*)(float);

    CFloatProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                   float defaultValue, Setter setter, float min, float max, float scale);
    CFloatProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                   uint32_t flags, float defaultValue, Setter setter, float min, float max, float scale);
    CFloatProperty(const CFloatProperty& other);
    ~CFloatProperty() override;

    OM_VALUE_PROPERTY_FORMS(float);
    // Virtual, so subclasses may read text without the limits and names that FromText applies.
    virtual void ValueFromTextUnclamped(CObject* object, const CRefString& text) const;

    void AddName(float value, const char* name);
    const CNamedFloatList* GetNames() const { return m_Names; }
    // The value in the object's dynamic store, else the default.
    float GetDynamicValue(const CObject* object) const;
    void SetDynamicValue(CObject* object, float value) const;

private:
    void Store(CObject* owner, void* value, float v) const;

    // The limits apply only when the two differ; equal values such as 0 and 0 turn clamping off.
    float m_Min;
    float m_Max;
    float m_Scale;
    // When this is null, or when no owner is given, values are written to the slot directly.
    Setter m_Setter;
    // Shared by all float properties and not deleted here.
    const CFloatValueConverter* m_Converter;
    // Owned: made by the first AddName, deep-copied by the copy constructor, deleted by the
    // destructor.
    CNamedFloatList* m_Names = nullptr;
};
