// The version exports: a line rebuilt at each call from the product words, the localised words
// "Version" and "Build" and the build number.
#include "storefront/frontend/VersionText.h"

#include "api/OmbriskApi.h"
#include "storefront/core/text/CLocalizedString.h"
#include "storefront/core/text/CStringTable.h"
#include "storefront/frontend/ApiCallFrame.h"

namespace {

const char* const kProductWords = "Quenlow Kelvane DLL";
const char* const kVersionNumber = "1.0";
const char* const kVersionComment = "As in \"Vorn Demo VERSION 1.0 Build 345\"";
const char* const kBuildComment = "As in \"Vorn Demo Version 1.0 BUILD 345\"";

const CLocalizedString g_versionWord("Version", kVersionComment);
const CLocalizedString g_buildWord("Build", kBuildComment);

// The word as the string table has it now; a translation loaded later is seen at the next call.
CRefString CurrentText(const CLocalizedString& word, const char* comment) {
    CRefString text = word.Get();
    CStringTable::Instance().Translate(text, comment);
    return text;
}

}  // namespace

void BuildVersionNumberText(CRefString& out) {
    out.Format("%s %s %d", kVersionNumber, CurrentText(g_buildWord, kBuildComment).c_str(), kKelvaneBuildNumber);
}

void BuildVersionString(CRefString& out) {
    CRefString number;
    BuildVersionNumberText(number);
    out.Format("%s %s %s", kProductWords, CurrentText(g_versionWord, kVersionComment).c_str(), number.c_str());
}

OMBRISK_EXPORT const char* omdll_GetDLLVersionAsString() {
    CApiCallFrame frame("omdll_GetDLLVersionAsString", CApiCallFrame::kStayInGameFolder);
    static CRefString answer;
    BuildVersionString(answer);
    return answer.c_str();
}

OMBRISK_EXPORT int32_t omdll_GetDLLVersionAsInt() {
    CApiCallFrame frame("omdll_GetDLLVersionAsInt", CApiCallFrame::kStayInGameFolder);
    return kKelvaneBuildNumber;
}
