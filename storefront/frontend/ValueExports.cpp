// The three value exports: the distributor's named settings, or the caller's default.
#include "storefront/frontend/ValueExports.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "api/OmbriskApi.h"
#include "storefront/frontend/ApiCallFrame.h"
#include "storefront/frontend/CNameValueStore.h"
#include "storefront/frontend/SetupValues.h"
#include "storefront/frontend/WayBackArea.h"

namespace {

char* g_valueText = nullptr;

const char* Printable(const char* text) { return text ? text : "(null)"; }

// The store as the library's lists hold it, built at the first query of each initialised life.
bool FindValue(const char* name, CRefString& value) {
    if (!name) return false;
    CNameValueStore& store = CNameValueStore::Instance();
    if (!store.IsBuilt()) store.Build(&setupvalues::FindNameValueList);
    return store.Find(name, value);
}

}  // namespace

void FreeValueText() {
    std::free(g_valueText);
    g_valueText = nullptr;
}

OMBRISK_EXPORT const char* omdll_GetValueAsString(const char* Name, const char* DefaultValue) {
    const std::string params = TraceParams("%s, %s", Printable(Name), Printable(DefaultValue));
    CApiCallFrame frame("omdll_GetValueAsString", CApiCallFrame::kSwitchFolder, &params);
    ReportAPIUsageError(Name != nullptr, "OM_GetValueAsString: Invalid 'Name' parameter.");
    ReportAPIUsageError(DefaultValue != nullptr, "OM_GetValueAsString: Invalid 'DefaultValue' parameter.");
    ReportNotInitialised("OM_GetValueAsString");
    CRefString found;
    // The binding's question before it takes the library away: answered from the page in front.
    const std::string wayBack =
        Name && std::strcmp(Name, OM_VALUE_WAY_BACK_AREA) == 0 ? WayBackAreaText() : std::string();
    // A missing default answers empty text rather than reading through null.
    const char* text = !wayBack.empty()          ? wayBack.c_str()
                       : FindValue(Name, found) ? found.c_str()
                                                : (DefaultValue ? DefaultValue : "");
    // The default may be the previous answer itself, so it is copied before that is freed.
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return "";
    std::memcpy(copy, text, length + 1);
    FreeValueText();
    g_valueText = copy;
    return g_valueText;
}

OMBRISK_EXPORT int32_t omdll_GetValueAsInt(const char* Name, int32_t DefaultValue) {
    const std::string params = TraceParams("%s, %d", Printable(Name), DefaultValue);
    CApiCallFrame frame("omdll_GetValueAsInt", CApiCallFrame::kSwitchFolder, &params);
    ReportAPIUsageError(Name != nullptr, "OM_GetValueAsInt: Invalid 'Name' parameter.");
    // Reported as the text variant reports a missing default; the 0 is still answered.
    ReportAPIUsageError(DefaultValue != 0, "OM_GetValueAsInt: Invalid 'DefaultValue' parameter.");
    ReportNotInitialised("OM_GetValueAsInt");
    CRefString found;
    return FindValue(Name, found) ? found.ToInt() : DefaultValue;
}

OMBRISK_EXPORT float omdll_GetValueAsFloat(const char* Name, float DefaultValue) {
    const std::string params = TraceParams("%s, %f", Printable(Name), static_cast<double>(DefaultValue));
    CApiCallFrame frame("omdll_GetValueAsFloat", CApiCallFrame::kSwitchFolder, &params);
    ReportAPIUsageError(Name != nullptr, "OM_GetValueAsFloat: Invalid 'Name' parameter.");
    ReportAPIUsageError(DefaultValue != 0.0f, "OM_GetValueAsFloat: Invalid 'DefaultValue' parameter.");
    ReportNotInitialised("OM_GetValueAsFloat");
    CRefString found;
    return FindValue(Name, found) ? static_cast<float>(found.ToFloat()) : DefaultValue;
}
