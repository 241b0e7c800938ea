// The form-string actions and the encoding of web-form fields.
#include "storefront/forms/actions/FormStringActions.h"

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/forms/controls/CFormCheckBoxControl.h"
#include "storefront/forms/controls/CFormChoiceBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/object/CObjectArrayProperty.h"

namespace {
// Letters, digits and "-._~" stand as they are, a blank becomes '+', every other byte (UTF-8 for
// wide texts) becomes %XX.
void AppendEncoded(CRefString& out, const CRefString& text) {
    // Upper-case hex digits, so each escaped byte becomes three characters; for example, byte 0x2F
    // is written %2F.
    static const char kHex[] = "0123456789ABCDEF";
    auto emit = [&out](uint8_t b) {
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                           b == '.' || b == '_' || b == '~';
        if (plain) out += static_cast<char>(b);
        else if (b == ' ') out += '+';
        else {
            out += '%';
            // The high nibble is written first, then the low one.
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    };
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text.GetAt(i);
        // Each char16_t is encoded to UTF-8 on its own: values below 0x80 take one byte, below
        // 0x800 two, and the rest three. Example: 0xE9 gives 0xC0|3 = C3, then 0x80|0x29 = A9,
        // written %C3%A9.
        if (c < 0x80) emit(static_cast<uint8_t>(c));
        else if (c < 0x800) {
            emit(static_cast<uint8_t>(0xC0 | (c >> 6)));
            emit(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        } else {
            // Example of the three-byte form: 0x20AC gives E2, then 0x80|(0x82&0x3F) = 82, then
            // 0x80|0x2C = AC.
            emit(static_cast<uint8_t>(0xE0 | (c >> 12)));
            emit(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            emit(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        }
    }
}

// The form string belongs to the current form window. When GetFormWindow finds no window this
// returns null, and callers then have nothing to write to.
CRefString* WindowFormString() {
    CFormWindow* window = GetFormWindow();
    return window ? &window->FormString() : nullptr;
}

void AppendField(const CRefString& name, const CRefString& value) {
    // With no form window the field is dropped without a trace.
    if (CRefString* formString = WindowFormString()) AppendFormField(*formString, name, value);
}
}  // namespace

void AppendFormField(CRefString& formString, const CRefString& name, const CRefString& value) {
    // The '&' goes only between fields, so the first field of an empty string has none. Example:
    // name "q" and value "a b&c" give "q=a+b%26c", and the next field starts with "&".
    if (formString.HasText()) formString += '&';
    AppendEncoded(formString, name);
    formString += '=';
    AppendEncoded(formString, value);
}

void CFormSelectionString::Declare(CClassInfo* info) {
    AddString(info, "Selection String", OM_FIELD_OFFSET(CFormSelectionString, m_SelectionString));
}
OM_IMPLEMENT_CLASS(CFormSelectionString, CObject, 1.0f, &CFormSelectionString::Declare)

void CFormActionClearFormString::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionClearFormString, CFormAction, 1.0f, &CFormActionClearFormString::Declare)

bool CFormActionClearFormString::Execute() {
    // The action answers true even when there is no window to clear.
    if (CRefString* formString = WindowFormString()) formString->Empty();
    return true;
}

void CFormActionAppendFormString::Declare(CClassInfo* info) {
    AddString(info, "String", OM_FIELD_OFFSET(CFormActionAppendFormString, m_String));
}
OM_IMPLEMENT_CLASS(CFormActionAppendFormString, CFormAction, 1.0f, &CFormActionAppendFormString::Declare)

bool CFormActionAppendFormString::Execute() {
    // The text is appended raw, with no encoding and no '&', unlike the web-form actions below.
    if (CRefString* formString = WindowFormString()) *formString += m_String;
    return true;
}

void CFormActionAppendFormStringFromEditControl::Declare(CClassInfo* info) {
    AddString(info, "Name Of Form Edit Control", OM_FIELD_OFFSET(CFormActionAppendFormStringFromEditControl, m_ControlName));
}
OM_IMPLEMENT_CLASS(CFormActionAppendFormStringFromEditControl, CFormAction, 1.0f,
                   &CFormActionAppendFormStringFromEditControl::Declare)

bool CFormActionAppendFormStringFromEditControl::Execute() {
    // Unlike the web-form variant, a missing control or missing window answers false and appends
    // nothing. When both exist, the edit text is appended unencoded.
    auto* edit = FindFormControl<CFormEditControl>(m_ControlName);
    CRefString* formString = WindowFormString();
    if (!edit || !formString) return false;
    *formString += edit->GetText();
    return true;
}

#define OM_W(Class, member) OM_FIELD_OFFSET(Class, member)

void CFormActionAppendFormStringFromEditControlAsWebForm::Declare(CClassInfo* info) {
    AddString(info, "Field Name", OM_W(CFormActionAppendFormStringFromEditControlAsWebForm, m_FieldName));
    AddString(info, "Name Of Form Edit Control",
              OM_W(CFormActionAppendFormStringFromEditControlAsWebForm, m_ControlName));
}
OM_IMPLEMENT_CLASS(CFormActionAppendFormStringFromEditControlAsWebForm, CFormAction, 1.0f,
                   &CFormActionAppendFormStringFromEditControlAsWebForm::Declare)

bool CFormActionAppendFormStringFromEditControlAsWebForm::Execute() {
    auto* edit = FindFormControl<CFormEditControl>(m_ControlName);
    // A missing edit control still appends the field with an empty value, and the action answers
    // true.
    AppendField(m_FieldName, edit ? edit->GetText() : CRefString());
    return true;
}

void CFormActionAppendFormStringFromChoiceBoxControlAsWebForm::Declare(CClassInfo* info) {
    using Self = CFormActionAppendFormStringFromChoiceBoxControlAsWebForm;
    AddString(info, "Field Name", OM_W(Self, m_FieldName));
    AddString(info, "Name Of Form Choice Box Control", OM_W(Self, m_ControlName));
    // The strings are a CObjectArrayProperty of CFormSelectionString objects, kept in the count,
    // capacity and pointer fields. Execute indexes them by the choice box's selection.
    info->AddProperty(new CObjectArrayProperty(
        "Form Strings", OM_FIELD(Self, m_SelectionCount), 0, OM_FIELD(Self, m_SelectionCapacity), 0,
        OM_FIELD(Self, m_SelectionStrings), 0, OM_FIELD_OFFSET(Self, m_SelectionStrings),
        sizeof(void*) + 2 * sizeof(uint32_t), 0, "m_SelectionStrings", 0, CFormSelectionString::GetStaticClassInfo(), 1,
        nullptr));
}
OM_IMPLEMENT_CLASS(CFormActionAppendFormStringFromChoiceBoxControlAsWebForm, CFormAction, 1.0f,
                   &CFormActionAppendFormStringFromChoiceBoxControlAsWebForm::Declare)

// A selection past the last entry takes the last; with no entries the value is empty.
bool CFormActionAppendFormStringFromChoiceBoxControlAsWebForm::Execute() {
    CRefString value;
    auto* choice = FindFormControl<CFormChoiceBoxControl>(m_ControlName);
    // With no control or no strings, the value stays empty, but the field is still appended.
    if (choice && m_SelectionCount) {
        const int32_t selection = choice->GetSelection();
        // A negative selection clamps to the first string, and one past the end clamps to the
        // last. Example: with 3 strings, selection 5 gives index 2.
        uint32_t index = selection < 0 ? 0u : static_cast<uint32_t>(selection);
        if (index >= m_SelectionCount) index = m_SelectionCount - 1;
        value = m_SelectionStrings[index].GetSelectionString();
    }
    AppendField(m_FieldName, value);
    return true;
}

void CFormActionAppendFormStringFromCheckBoxControlAsWebForm::Declare(CClassInfo* info) {
    using Self = CFormActionAppendFormStringFromCheckBoxControlAsWebForm;
    AddString(info, "Field Name", OM_W(Self, m_FieldName));
    AddString(info, "Name Of Form Check Box Control", OM_W(Self, m_ControlName));
    AddString(info, "Checked String", OM_W(Self, m_CheckedString));
    AddString(info, "UnChecked String", OM_W(Self, m_UnCheckedString));
}
OM_IMPLEMENT_CLASS(CFormActionAppendFormStringFromCheckBoxControlAsWebForm, CFormAction, 1.0f,
                   &CFormActionAppendFormStringFromCheckBoxControlAsWebForm::Declare)

bool CFormActionAppendFormStringFromCheckBoxControlAsWebForm::Execute() {
    auto* box = FindFormControl<CFormCheckBoxControl>(m_ControlName);
    // The box's state picks the checked or the unchecked string. With no such box the value is
    // empty, and the field is still appended.
    AppendField(m_FieldName, box ? (box->GetState() ? m_CheckedString : m_UnCheckedString) : CRefString());
    return true;
}

void CFormActionAppendFormStringNameValuePairAsWebForm::Declare(CClassInfo* info) {
    AddString(info, "Field Name", OM_W(CFormActionAppendFormStringNameValuePairAsWebForm, m_FieldName));
    AddString(info, "Field Value", OM_W(CFormActionAppendFormStringNameValuePairAsWebForm, m_FieldValue));
}
OM_IMPLEMENT_CLASS(CFormActionAppendFormStringNameValuePairAsWebForm, CFormAction, 1.0f,
                   &CFormActionAppendFormStringNameValuePairAsWebForm::Declare)

bool CFormActionAppendFormStringNameValuePairAsWebForm::Execute() {
    // Both name and value go through the encoding. An empty name still writes "=" followed by the
    // value.
    AppendField(m_FieldName, m_FieldValue);
    return true;
}
