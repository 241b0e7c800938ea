// The persistent description of one element of a form and the owner of the toolkit window that
// shows it while its page is shown; controls form trees through their child controls.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CFormAction;
class CJWindow;
class CNamedValueList;

// Which point of a widget the control's position names.
enum FormPositionMethod : int32_t {
    kPositionTopLeft = 0,
    kPositionCenter = 1,
    kPositionTopRight = 2,
    kPositionTopCenter = 3,
};

class CFormControl : public CObject {
    OM_DECLARE_CLASS(CFormControl)
public:
    CFormControl() { InitPropertyDefaults(); }
    ~CFormControl() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    // Creates the widget inside the parent and answers the window that the children go into. The
    // counter is set to 0 by the caller before each call.
    virtual CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) = 0;
    // Asks the widget to close (deferred) and forgets it; live state is read back first.
    virtual void DestroyWidget() = 0;
    // Replaces the token in the control's own texts and actions, then passes it to the children.
    virtual void ApplySubstitution(const CRefString& token, const CRefString& value);
    // Brings the widget in line with the control's state.
    virtual void UpdateWidget() = 0;

    void CreateTree(CJWindow* themeSource, CJWindow* parent, float scale);
    void DestroyTree();
    // Itself when its name matches without case, else the first match among the children, depth
    // first; null for an empty name.
    CFormControl* FindByName(const CRefString& name);

    const CRefString& GetControlName() const { return m_ControlName; }
    void SetControlName(const CRefString& name) { m_ControlName = name; }
    int32_t GetPositionMethod() const { return m_PositionMethod; }
    int32_t GetX() const { return m_Position[0]; }
    int32_t GetY() const { return m_Position[1]; }
    void SetPosition(int32_t x, int32_t y) {
        m_Position[0] = x;
        m_Position[1] = y;
    }
    float GetScale() const { return m_Scale; }
    uint32_t GetChildCount() const { return m_ChildCount; }
    CFormControl* GetChild(uint32_t i) const;
    const CRefString& GetThemeName() const { return m_ThemeName; }

    // The four position-method names with their values.
    static CNamedValueList& PositionMethodNames();

protected:
    // The common tail of a widget update: the scaled position, anchored by the position method.
    void MoveWidgetToPosition(CJWindow* widget) const;
    int32_t Scaled(int32_t value) const;

private:
    int32_t m_Position[2] = {0, 0};
    int32_t m_PositionMethod = 0;
    CRefString m_ControlName;
    CRefString m_ThemeName;
    CObject** m_ChildControls = nullptr;
    uint32_t m_ChildCount = 0;
    uint32_t m_ChildCapacity = 0;
    float m_Scale = 1.0f;
};

// value x scale, truncated toward zero.
int32_t ScaleCoordinate(float scale, int32_t value);
// Moves an anchor point to the widget's top-left corner by the widget's current size.
void ApplyPositionMethod(const CJWindow* widget, int32_t method, int32_t& x, int32_t& y);
// A copy with \n, \t, \r, \b and \f (in that order) turned into their control characters.
CRefString UnescapeControlText(const CRefString& text);
