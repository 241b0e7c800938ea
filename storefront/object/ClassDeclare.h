// How a class of the object model declares itself: its record getter, its registrar and its
// factories.
//
//   class CMyThing : public CObject {
//       OM_DECLARE_CLASS(CMyThing)
//   public:
//       CMyThing() { InitPropertyDefaults(); }
//       ~CMyThing() override { DestroyProperties(); }
//   };
//   OM_IMPLEMENT_CLASS(CMyThing, CObject, 1.0f, &CMyThing::Declare)   // in one source file
//
// The registrar sits in the source file that also holds the class's GetClassInfo, so any program
// that makes an object of the class links the registrar in with it.
#pragma once

#include <new>

#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"

#define OM_DECLARE_CLASS(Class)                    \
public:                                            \
    static CClassInfo* GetStaticClassInfo();       \
    CClassInfo* GetClassInfo() const override;     \
                                                   \
private:

#define OM_IMPLEMENT_CLASS_ARRAYS(Class, Parent, version, isAbstract, factory, arrayFactory, arrayDeleter, declare) \
    CClassInfo* Class::GetStaticClassInfo() {                                                                  \
        static CClassInfo* s_record = nullptr;                                                                 \
        if (!s_record) {                                                                                       \
            CClassInfo::Build(&s_record, #Class, (version), Parent::GetStaticClassInfo(),                      \
                              static_cast<uint32_t>(sizeof(Class)), (isAbstract), (factory), (arrayFactory),   \
                              (declare));                                                                      \
            s_record->SetArrayDeleter(arrayDeleter);                                                           \
        }                                                                                                      \
        return s_record;                                                                                       \
    }                                                                                                          \
    CClassInfo* Class::GetClassInfo() const { return Class::GetStaticClassInfo(); }                            \
    static CClassRegistrar s_registrar_##Class(&Class::GetStaticClassInfo);

#define OM_IMPLEMENT_CLASS_WITH(Class, Parent, version, isAbstract, factory, declare) \
    OM_IMPLEMENT_CLASS_ARRAYS(Class, Parent, version, isAbstract, factory, nullptr, nullptr, declare)

// Concrete classes also make arrays of their objects, stored by value (the third argument of the
// array factory is the element count).
#define OM_IMPLEMENT_CLASS(Class, Parent, version, declare)                                                    \
    OM_IMPLEMENT_CLASS_ARRAYS(                                                                                 \
        Class, Parent, version, false, [](uint32_t, uint32_t) -> CObject* { return new Class(); },            \
        [](uint32_t, uint32_t, uint32_t n) -> CObject* { return new (std::nothrow) Class[n]; },               \
        [](CObject* block) { delete[] static_cast<Class*>(block); }, declare)

#define OM_IMPLEMENT_ABSTRACT_CLASS(Class, Parent, version, declare) \
    OM_IMPLEMENT_CLASS_WITH(Class, Parent, version, true, nullptr, declare)
