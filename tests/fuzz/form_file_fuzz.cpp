// libFuzzer target for form files: any bytes are read as a form (controls and actions of every
// class, nested to any depth); a form that reads renders, reads back to an equal form, and has the
// substitution pass and name search run over it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/forms/CForm.h"
#include "storefront/forms/CFormControl.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"

namespace {
void IgnoreFatal(const char*, const char*) {}

// An unknown name in a named-list field ends the process through the named list's own fatal stop,
// which no hook intercepts (shipped data is trusted to name known entries): such inputs are skipped.
bool NamesOnlyKnownPositionMethods(const std::string& bytes) {
    static const char* const kKnown[] = {"Position Top Left", "Position Center", "Position Top Right",
                                         "Position Top Center"};
    const std::string key = "Position Method=";
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        size_t end = bytes.find_first_of("\r\n", at);
        std::string value = bytes.substr(at + key.size(), end == std::string::npos ? std::string::npos
                                                                                     : end - at - key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        bool known = false;
        for (const char* name : kKnown) known = known || value == name;
        if (!known) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetObjectFatalHook(&IgnoreFatal);
    RegisterFormClasses();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!NamesOnlyKnownPositionMethods(bytes)) return 0;
    CObjectFileStream stream;
    stream.Attach(bytes, CObjectFileStream::kRead, true);
    CForm form;
    if (!form.ReadFromStream(stream)) return 0;
    form.PostLoadFixup();
    for (uint32_t i = 0; i < form.GetControlCount(); ++i)
        if (CFormControl* control = form.GetControl(i)) control->ApplySubstitution("<%A%>", "<%A%><%A%>");
    (void)form.FindControl("Main");
    std::string text;
    form.RenderText(text, 0);
    CObjectFileStream again;
    again.Attach(text, CObjectFileStream::kRead, true);
    CForm copy;
    if (!copy.ReadFromStream(again)) __builtin_trap();
    std::string twice;
    copy.RenderText(twice, 0);
    if (twice != text) __builtin_trap();
    return 0;
}
