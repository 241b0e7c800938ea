// A form: the ordered top-level controls of one menu layout, read from a text object file.
#pragma once

#include <cstdint>

#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CFormControl;
class CJWindow;

class CForm : public CObject {
    OM_DECLARE_CLASS(CForm)
public:
    CForm() { InitPropertyDefaults(); }
    ~CForm() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    uint32_t GetControlCount() const { return m_ControlCount; }
    CFormControl* GetControl(uint32_t i) const;
    // -1 when the control is not one of the form's top-level controls.
    int32_t IndexOf(const CFormControl* control) const;
    // Builds (or destroys) the widgets of the top-level control at index and of its subtree.
    void CreateControl(uint32_t index, CJWindow* themeSource, CJWindow* parent, float scale);
    void DestroyControl(uint32_t index);
    // Searches the top-level controls in order, each depth first.
    CFormControl* FindControl(const CRefString& name) const;

private:
    CObject** m_Controls = nullptr;
    uint32_t m_ControlCount = 0;
    uint32_t m_ControlCapacity = 0;
};

// Makes every class of the forms layer known to the class registry (a program that reads forms
// names them only in its files).
void RegisterFormClasses();
