// The base of everything a form does: a small reflected object whose Execute runs one step and
// answers true or false; and the callbacks through which toolkit buttons run actions.
#pragma once

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"
#include "storefront/toolkit/controls/CJButton.h"

class CFormAction : public CObject {
    OM_DECLARE_CLASS(CFormAction)
public:
    CFormAction() { InitPropertyDefaults(); }
    ~CFormAction() override { DestroyProperties(); }

    // Replaces a substitution token in the action's own texts; most actions have none.
    virtual void ApplySubstitution(const CRefString& token, const CRefString& value) {}
    virtual bool Execute() = 0;

    // Runs a non-null action and hands back its answer; false for none.
    static bool ExecuteIfSet(CFormAction* action) { return action ? action->Execute() : false; }
};

// The members every action class declares: record, constructor and destructor, declaration and
// Execute. Fields follow under their own access label.
#define OM_FORM_ACTION(Class)                       \
    OM_DECLARE_CLASS(Class)                         \
public:                                             \
    Class() { InitPropertyDefaults(); }             \
    ~Class() override { DestroyProperties(); }      \
    static void Declare(CClassInfo* info);          \
    bool Execute() override;

// Runs one action (not owned) when the button that owns the callback is clicked or hovered.
class CFormActionCallback : public CJButtonCallback {
public:
    explicit CFormActionCallback(CFormAction* action) : m_action(action) {}
    void Invoke(CJWindow*) override { CFormAction::ExecuteIfSet(m_action); }
    CFormAction* GetAction() const { return m_action; }

private:
    CFormAction* m_action;
};

// Calls a member function of an object; the optional second function tells whether the callback is
// enabled.
template <class T>
class CMethodCallback : public CJButtonCallback {
public:
    using Method = void (T::*)();
    using Test = bool (T::*)() const;

    CMethodCallback(T* object, Method method, Test test = nullptr) : m_object(object), m_method(method), m_test(test) {}
    void Invoke(CJWindow*) override { (m_object->*m_method)(); }
    bool GetEnabledState(bool& enabled) const override {
        enabled = m_test ? (m_object->*m_test)() : true;
        return true;
    }

private:
    T* m_object;
    Method m_method;
    Test m_test;
};
