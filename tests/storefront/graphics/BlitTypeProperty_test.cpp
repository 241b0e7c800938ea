// "Blit Type" fields read and written through the blit-type enumeration as a named list.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

namespace {

// The full enumeration in its fixed order; the registries themselves do not matter here.
BlitTypeRegistry& AllBlitTypes()
{
    // Built once, on first use: a later call finds five entries already there and skips
    // registering them again, so names are never duplicated.
    static BlitTypeRegistry list;
    if (list.GetCount() == 0)
        for (const char* name : {"Normal", "Transparent Mask", "Blend Black Bias", "Blend Test Light",
                                 "Blend Amplify Light"})
            list.Register(name, nullptr);
    return list;
}

// A minimal object type whose one property binds the text key "Blit Type" to m_BlitType as an
// index into AllBlitTypes().
class CTestBlitUser : public CObject {
    OM_DECLARE_CLASS(CTestBlitUser)
public:
    // The constructor loads the declared defaults, so a new object already holds index 0 rather
    // than the field's -1 initialiser.
    CTestBlitUser() { InitPropertyDefaults(); }
    ~CTestBlitUser() override { DestroyProperties(); }
    static void Declare(CClassInfo* info)
    {
        // The entries' registries are null, so only names and their order count;
        // DefaultIsTheNamedEntry shows that the default text "Normal" resolves to index 0.
        info->AddProperty(new CListItemProperty("Blit Type", OM_FIELD(CTestBlitUser, m_BlitType), 0, &AllBlitTypes(),
                                                1, "Normal", nullptr, 0));
    }
    int32_t m_BlitType = -1;
};

OM_IMPLEMENT_CLASS(CTestBlitUser, CObject, 1.0f, &CTestBlitUser::Declare)

TEST(BlitTypeProperty, LinesStoreTheIndexAndWriteTheName)
{
    // Each case writes `value` into a file, checks that it is stored as `index`, then checks that
    // it is written back as `written`.
    struct Case {
        const char* name;
        const char* value;
        int32_t index;
        const char* written;
    } cases[] = {
        {"first", "Normal", 0, "Normal"},
        {"last", "Blend Amplify Light", 4, "Blend Amplify Light"},
        {"other case", "transparent mask", 1, "Transparent Mask"},
    };
    for (const Case& c : cases) {
        {
            // The stream lives in its own block, so the file is closed and flushed before
            // CreateObjectFromFile reads it; binary mode keeps the CRLF line ends exactly as
            // written.
            std::ofstream out("blit_user.txt", std::ios::binary | std::ios::trunc);
            out << "CTestBlitUser\r\n{\r\n\tBlit Type=" << c.value << "\r\n}\r\n";
        }
        std::unique_ptr<CObject> object(CreateObjectFromFile("blit_user.txt", 0, false, nullptr));
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(static_cast<CTestBlitUser*>(object.get())->m_BlitType, c.index) << c.name;
        std::string written;
        object->RenderText(written, 0);
        // The third case was read as "transparent mask" but is written back in the list's own
        // spelling, so the index is kept and the text is not.
        EXPECT_EQ(written, std::string("CTestBlitUser\r\n{\r\n\tBlit Type=") + c.written + "\r\n}\r\n") << c.name;
    }
}

TEST(BlitTypeProperty, DefaultIsTheNamedEntry)
{
    CTestBlitUser user;
    // The default "Normal" is entry 0 of the list.
    user.ResetToDefaults();
    EXPECT_EQ(user.m_BlitType, 0);
    EXPECT_EQ(AllBlitTypes().GetCount(), 5u);
    EXPECT_STREQ(AllBlitTypes().GetItemName(2), "Blend Black Bias");
}

} // namespace
