// Integer fields: plain 32-bit integers with optional limits, and integers whose text may be a
// name from the property's own list of named values.
#pragma once

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/CValueProperty.h"

class CValueConverter;

class CIntProperty : public CValueProperty<CIntProperty, int32_t> {
public:
    using Setter = void (CObject::*)(int32_t);

    // Limits are active when min differs from max.
    CIntProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                 int32_t defaultValue, Setter setter, int32_t min, int32_t max);
    CIntProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                 uint32_t flags, int32_t defaultValue, Setter setter, int32_t min, int32_t max);

    OM_VALUE_PROPERTY_FORMS(int32_t);
    // Converts the text without limits or names, through the converter.
    virtual void ValueFromTextUnclamped(CObject* object, const CRefString& text) const;

    int32_t GetMin() const { return m_Min; }
    int32_t GetMax() const { return m_Max; }

protected:
    void Store(CObject* owner, void* value, int32_t n) const;

    int32_t m_Min;
    int32_t m_Max;
    float m_Scale = 1.0f;
    Setter m_Setter;
    const CValueConverter* m_Converter;
};

// The same as CIntProperty, for the edge values of rectangle records.
class CIntPropertyAlt : public CIntProperty {
public:
    using CIntProperty::CIntProperty;
    CProperty* Clone() const override { return new CIntPropertyAlt(*this); }
};

class CNamedIntProperty : public CValueProperty<CNamedIntProperty, int32_t> {
public:
    using Setter = void (CObject::*)(int32_t);

    // Equal limits are stored as 0 and 0xFFFFFFFF, with which the unsigned clamp changes nothing.
    CNamedIntProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                      int32_t defaultValue, Setter setter, uint32_t min, uint32_t max);
    CNamedIntProperty(const CNamedIntProperty& other);
    ~CNamedIntProperty() override;

    OM_VALUE_PROPERTY_FORMS(int32_t);
    virtual void ValueFromTextUnclamped(CObject* object, const CRefString& text) const;

    void AddName(int32_t value, const char* name);
    const CNamedValueList* GetNames() const { return m_Names; }

private:
    void Store(CObject* owner, void* value, int32_t n) const;

    uint32_t m_Min;
    uint32_t m_Max;
    float m_Scale = 1.0f;
    const CValueConverter* m_Converter;
    Setter m_Setter;
    CNamedValueList* m_Names = nullptr;
};
