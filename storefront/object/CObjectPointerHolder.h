// Holders through which a post-load hook hands an object pointer back to the field that owns it,
// taking only objects of the field's required class.
#pragma once

class CClassInfo;
class CObject;

class CObjectPointerHolder {
public:
    CObjectPointerHolder(CObject** slot, CClassInfo* requiredClass) : m_Slot(slot), m_RequiredClass(requiredClass) {}
    virtual ~CObjectPointerHolder() = default;

    // Stores the object when it is null or of the required class, else null; answers what it stored.
    virtual CObject* Set(CObject* object);
    CObject* Get() const { return m_Slot ? *m_Slot : nullptr; }
    CClassInfo* GetRequiredClass() const { return m_RequiredClass; }

private:
    CObject** m_Slot;
    CClassInfo* m_RequiredClass;
};

// What the text reader hands to a loaded object: no object is of its required class, so every Set
// stores null.
class CNullObjectHolder : public CObjectPointerHolder {
public:
    explicit CNullObjectHolder(CObject** slot);
    CObject* Set(CObject* object) override;
};
