// Object-pointer holders.
#include "storefront/object/CObjectPointerHolder.h"

#include "storefront/object/CObject.h"

CObject* CObjectPointerHolder::Set(CObject* object) {
    // A null object is stored as null; a non-null object not of the required class is also stored
    // as null, so the return tells the caller whether it was turned away.
    CObject* stored = object && !object->IsKindOf(m_RequiredClass) ? nullptr : object;
    if (m_Slot) *m_Slot = stored;
    return stored;
}

CNullObjectHolder::CNullObjectHolder(CObject** slot)
    : CObjectPointerHolder(slot, CClassThatCanNotBeConstructedOrDerivedFrom::GetStaticClassInfo()) {}

// The argument is ignored, and the base still writes null into the slot.
CObject* CNullObjectHolder::Set(CObject*) { return CObjectPointerHolder::Set(nullptr); }
