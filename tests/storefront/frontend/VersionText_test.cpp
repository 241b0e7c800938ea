// The version line and build number, with and without translated words.
#include <gtest/gtest.h>

#include <string>

#include "api/OmbriskApi.h"
#include "storefront/core/text/CStringTable.h"

namespace {

// The table key is built from the word and its comment together, so the translation is stored
// under the exact comment passed.
void AddTranslation(const char* word, const char* comment, const char* translation) {
    CRefString key;
    CStringTable::BuildKey(CRefString(word), comment, key);
    CStringTable::Instance().AddPair(key, CRefString(translation));
}

// Only the words follow the table: the build number stays 3 throughout. Clear on the shared table
// brings back the untranslated line for later tests.
TEST(VersionText, LineAndNumberFollowTheStringTable) {
    EXPECT_STREQ(omdll_GetDLLVersionAsString(), "Quenlow Kelvane DLL Version 1.0 Build 3");
    EXPECT_EQ(omdll_GetDLLVersionAsInt(), 3);
    AddTranslation("Version", "As in \"Vorn Demo VERSION 1.0 Build 345\"", "Fassung");
    AddTranslation("Build", "As in \"Vorn Demo Version 1.0 BUILD 345\"", "Bau");
    EXPECT_STREQ(omdll_GetDLLVersionAsString(), "Quenlow Kelvane DLL Fassung 1.0 Bau 3");
    EXPECT_EQ(omdll_GetDLLVersionAsInt(), 3);
    CStringTable::Instance().Clear();
    EXPECT_STREQ(omdll_GetDLLVersionAsString(), "Quenlow Kelvane DLL Version 1.0 Build 3");
}

}  // namespace
