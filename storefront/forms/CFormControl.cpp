// The control base: its properties, subtree building and destruction, search by name, scaling,
// anchoring and the escapes of shown texts.
#include "storefront/forms/CFormControl.h"

#include "storefront/core/memory/CNamedList.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/toolkit/controls/CJThemeWindow.h"
#include "storefront/toolkit/window/CJWindow.h"

CNamedValueList& CFormControl::PositionMethodNames() {
    // The static list is filled on the first call that finds it empty, so every later caller
    // shares the same four entries.
    static CNamedValueList list;
    if (!list.GetCount()) {
        list.Add("Position Top Left", kPositionTopLeft);
        list.Add("Position Center", kPositionCenter);
        list.Add("Position Top Right", kPositionTopRight);
        list.Add("Position Top Center", kPositionTopCenter);
    }
    return list;
}

void CFormControl::Declare(CClassInfo* info) {
    // The list property stores the value paired with the chosen name, so "Position Center" in a
    // file becomes kPositionCenter (1) in m_PositionMethod; "Position Top Left" is the default.
    info->AddProperty(new CListItemProperty("Position Method", OM_FIELD(CFormControl, m_PositionMethod), 0,
                                            &PositionMethodNames(), 1, "Position Top Left", nullptr, 0));
    info->AddProperty(new CPointProperty("Control Position", OM_FIELD(CFormControl, m_Position), 0, 1, 0, 0, nullptr));
    AddString(info, "Control Name", OM_FIELD_OFFSET(CFormControl, m_ControlName));
    // The children are owned by this control and form the subtree that CreateTree, DestroyTree and
    // FindByName walk.
    AddOwnedPointerArray(info, "Child Controls", OM_FIELD_OFFSET(CFormControl, m_ChildControls),
                         OM_FIELD_OFFSET(CFormControl, m_ChildCount), OM_FIELD_OFFSET(CFormControl, m_ChildCapacity),
                         "m_ChildControls", "Child Control", CFormControl::GetStaticClassInfo());
    AddString(info, "Theme To Use", OM_FIELD_OFFSET(CFormControl, m_ThemeName));
}
OM_IMPLEMENT_ABSTRACT_CLASS(CFormControl, CObject, 1.0f, &CFormControl::Declare)

CFormControl* CFormControl::GetChild(uint32_t i) const {
    return i < m_ChildCount ? static_cast<CFormControl*>(m_ChildControls[i]) : nullptr;
}

// The base control has no texts of its own, so it only forwards the token to each non-null child.
void CFormControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    for (uint32_t i = 0; i < m_ChildCount; ++i)
        if (CFormControl* child = GetChild(i)) child->ApplySubstitution(token, value);
}

void CFormControl::CreateTree(CJWindow* themeSource, CJWindow* parent, float scale) {
    CJThemeWindow* themeWindow = nullptr;
    // A control with a theme name gets its own theme window, but that window replaces the
    // inherited theme source only when its theme actually loads; otherwise the parent's source is
    // passed on.
    if (m_ThemeName.HasText()) {
        themeWindow = new CJThemeWindow(m_ThemeName.c_str());
        if (themeWindow->GetTheme()) themeSource = themeWindow;
    }
    // The scale is stored before Create, so Scaled and MoveWidgetToPosition use the new value
    // during creation.
    m_Scale = scale;
    int32_t counter = 0;
    CJWindow* inner = Create(themeSource, parent, &counter);
    // Children are built into the window returned by Create, not into the parent, and they share
    // this control's theme source.
    for (uint32_t i = 0; i < m_ChildCount; ++i)
        if (CFormControl* child = GetChild(i)) child->CreateTree(themeSource, inner, scale);
    // The theme window lives only while this subtree is being built and is deleted once all
    // children are created.
    delete themeWindow;
}

void CFormControl::DestroyTree() {
    // The widget is closed before the children are visited, so a parent goes down before its
    // subtree.
    DestroyWidget();
    for (uint32_t i = 0; i < m_ChildCount; ++i)
        if (CFormControl* child = GetChild(i)) child->DestroyTree();
}

CFormControl* CFormControl::FindByName(const CRefString& name) {
    // An empty name is rejected up front, so it cannot match a control whose name is also empty.
    if (name.IsEmpty()) return nullptr;
    if (m_ControlName.CompareNoCase(name) == 0) return this;
    for (uint32_t i = 0; i < m_ChildCount; ++i) {
        CFormControl* child = GetChild(i);
        if (CFormControl* found = child ? child->FindByName(name) : nullptr) return found;
    }
    return nullptr;
}

int32_t CFormControl::Scaled(int32_t value) const { return ScaleCoordinate(m_Scale, value); }

void CFormControl::MoveWidgetToPosition(CJWindow* widget) const {
    // Coordinates are scaled first and then anchored by the widget's current size, so the widget
    // must already have its final size. Example: x 100 at scale 2 gives 200, and Center with width
    // 50 moves it to 175.
    int32_t x = Scaled(m_Position[0]);
    int32_t y = Scaled(m_Position[1]);
    ApplyPositionMethod(widget, m_PositionMethod, x, y);
    widget->MoveTo(x, y);
}

int32_t ScaleCoordinate(float scale, int32_t value) {
    // Computed in double so that large design values keep their truncation exact.
    const double scaled = static_cast<double>(value) * static_cast<double>(scale);
    // Out-of-range products are clamped, because converting an out-of-range double to int32_t is
    // undefined. Example: 2,000,000,000 x 2 = 4e9 gives INT32_MAX, while -3 x 0.5 = -1.5 truncates
    // to -1.
    if (scaled >= 2147483647.0) return INT32_MAX;
    if (scaled <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

void ApplyPositionMethod(const CJWindow* widget, int32_t method, int32_t& x, int32_t& y) {
    const int32_t w = widget->GetWidth();
    const int32_t h = widget->GetHeight();
    switch (method) {
    case kPositionCenter:
        // Integer halves truncate toward zero, so a width of 51 moves x left by 25.
        x -= w / 2;
        y -= h / 2;
        break;
    case kPositionTopRight:
        x -= w;
        break;
    case kPositionTopCenter:
        x -= w / 2;
        break;
    // Top Left and any unknown method leave the point unchanged.
    default:
        break;
    }
}

CRefString UnescapeControlText(const CRefString& text) {
    CRefString out = text;
    static const struct {
        const char* escape;
        char character;
    } kEscapes[] = {{"\\n", '\n'}, {"\\t", '\t'}, {"\\r", '\r'}, {"\\b", '\b'}, {"\\f", '\f'}};
    // Each escape is a literal backslash followed by a letter and is replaced by a one-character
    // string. For example, the four characters a, backslash, n, b become "a", a newline and "b".
    for (const auto& e : kEscapes) out.ReplaceAll(e.escape, CRefString(&e.character, 1));
    return out;
}
