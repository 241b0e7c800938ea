// libFuzzer target for form files: any bytes are read as a form (controls and actions of every
// class, nested to any depth); a form that reads renders, reads back to an equal form, and has the
// substitution pass and name search run over it (lists of a few thousand entries at most: longer
// ones are read but not rendered).
#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/forms/CForm.h"
#include "storefront/forms/CFormControl.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {
void IgnoreFatal(const char*, const char*) {}

// An unknown name in a named-list field ends the process through the named list's own fatal stop
// (shipped data is trusted to name known entries), so such inputs are skipped. The reader takes the
// property name without regard to case, also after a "Class::" scope, and the value exactly as it
// stands after the '='; this check is stricter in every way: any line that holds "position method"
// in any case and an '=' after it must give exactly a known name, with nothing around it.
bool NamesOnlyKnownPositionMethods(const std::string& bytes) {
    static const char* const kKnown[] = {"Position Top Left", "Position Center", "Position Top Right",
                                         "Position Top Center"};
    static const char kKey[] = "position method";
    const size_t keyLength = sizeof kKey - 1;
    for (size_t at = 0; at + keyLength <= bytes.size(); ++at) {
        size_t k = 0;
        while (k < keyLength && fuzzguard::Fold(bytes[at + k]) == kKey[k]) ++k;
        if (k < keyLength) continue;
        const size_t end = bytes.find_first_of(std::string("\r\n\0", 3), at);
        const std::string rest = bytes.substr(at + keyLength, end == std::string::npos ? std::string::npos
                                                                                         : end - at - keyLength);
        const size_t eq = rest.find('=');
        if (eq == std::string::npos) continue;
        if (end != std::string::npos && bytes[end] == '\0') return false;
        const std::string value = rest.substr(eq + 1);
        bool known = false;
        for (const char* name : kKnown) known = known || value == name;
        if (!known) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetObjectFatalHook(&IgnoreFatal);
    fuzzguard::AbortOnMessageBox();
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
    if (fuzzguard::LargestListCount(bytes) > fuzzguard::kMaxRoundTripCount) return 0;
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
