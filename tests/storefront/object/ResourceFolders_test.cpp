// The resource path rule: one separator between folder, name and ending, and the cache folder.
#include <gtest/gtest.h>

#include "storefront/object/ResourceFolders.h"

// Exactly one '/' joins folder and name. Trailing separators on the folder, a backslash among
// them, and leading ones on the name are dropped. The ending is added as it stands. A null or
// empty folder, or one made only of separators, gives the name alone.
TEST(ResourceFolders, JoinTable)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
        const char* ending;
        const char* expected;
    } cases[] = {
        {"plain", "Resources", "Pic", ".tga", "Resources/Pic.tga"},
        {"folder ends in a separator", "Resources/", "Pic", ".tga", "Resources/Pic.tga"},
        {"folder ends in a backslash and a slash", "Resources\\/", "Pic", "", "Resources/Pic"},
        {"name starts with a separator", "Resources", "/UI/Arrow", ".Frame", "Resources/UI/Arrow.Frame"},
        {"no folder", "", "Pic", ".frm32", "Pic.frm32"},
        {"null folder and ending", nullptr, "Pic", nullptr, "Pic"},
        {"folder of separators only", "//", "Pic", "", "Pic"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(JoinResourcePath(c.folder, c.file, c.ending).c_str(), c.expected) << c.name;
}

// The cache folder is "Cache/" plus the folder with its leading separator removed; a trailing
// separator is kept, and an empty folder gives "Cache/".
TEST(ResourceFolders, CacheFolderTable)
{
    struct Case {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"Resources", "Cache/Resources"},
        {"Resources/", "Cache/Resources/"},
        {"/Resources", "Cache/Resources"},
        {"Resources/Forms", "Cache/Resources/Forms"},
        {"", "Cache/"},
    };
    for (const Case& c : cases) EXPECT_STREQ(CacheFolderFor(c.folder).c_str(), c.expected) << c.folder;
}
