// Small classes of the object model used by the tests, one per kind of field.
#pragma once

#include <cstdint>
#include <string>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"
#include "storefront/object/CStringProperty.h"

// Three own properties directly under CObject, declared 1.0.
class CTestThing : public CObject {
    OM_DECLARE_CLASS(CTestThing)
public:
    CTestThing() { InitPropertyDefaults(); }
    ~CTestThing() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    int32_t m_Width = 0;
    CRefString m_Title;
    float m_Scale = 0.0f;
};

// One field of every scalar and text type.
class CTestWidget : public CObject {
    OM_DECLARE_CLASS(CTestWidget)
public:
    CTestWidget() { InitPropertyDefaults(); }
    ~CTestWidget() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    int32_t m_Width = 0;
    int32_t m_Free = 0;
    int32_t m_AppId = 0;
    int32_t m_Mode = 0;
    float m_Alpha = 0.0f;
    uint8_t m_Visible = 0;
    uint32_t m_LoadOptions = 0;
    int32_t m_Position[2] = {0, 0};
    CRefString m_Text;
    CStringPair m_Message;
    char* m_Bitmap = nullptr;

    // Setter of "Height": counts its calls.
    void SetHeight(int32_t h) {
        m_HeightCalls += 1;
        m_Height = h;
    }
    int32_t m_Height = 0;
    int32_t m_HeightCalls = 0;
};

// A level below the widget, with one property of its own.
class CTestSubWidget : public CTestWidget {
    OM_DECLARE_CLASS(CTestSubWidget)
public:
    CTestSubWidget() { InitPropertyDefaults(); }
    ~CTestSubWidget() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    int32_t m_Depth = 0;
};

// Siblings under one base, for compatible copies.
class CTestBase : public CObject {
    OM_DECLARE_CLASS(CTestBase)
public:
    CTestBase() { InitPropertyDefaults(); }
    ~CTestBase() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    int32_t m_A = 0;
};

class CTestLeft : public CTestBase {
    OM_DECLARE_CLASS(CTestLeft)
public:
    CTestLeft() { InitPropertyDefaults(); }
    ~CTestLeft() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    int32_t m_B = 0;
};

class CTestRight : public CTestBase {
    OM_DECLARE_CLASS(CTestRight)
public:
    CTestRight() { InitPropertyDefaults(); }
    ~CTestRight() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    int32_t m_C = 0;
};

// A class that refuses unknown property lines.
class CTestStrict : public CObject {
    OM_DECLARE_CLASS(CTestStrict)
public:
    CTestStrict() { InitPropertyDefaults(); }
    ~CTestStrict() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    int32_t m_Value = 0;
};

// An abstract class.
class CTestAbstract : public CObject {
    OM_DECLARE_CLASS(CTestAbstract)
};

// An abstract level under the base.
class CTestAbstractBase : public CTestBase {
    OM_DECLARE_CLASS(CTestAbstractBase)
};

// Object-pointer fields: an action (a CTestBase) with its class line, a border (a CTestThing)
// written inline, a child of its own class, and a count after them.
class CTestHolder : public CObject {
    OM_DECLARE_CLASS(CTestHolder)
public:
    CTestHolder() { InitPropertyDefaults(); }
    ~CTestHolder() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    CObject* m_Action = nullptr;
    CObject* m_Border = nullptr;
    CObject* m_Child = nullptr;
    int32_t m_Count = 0;
};

// An array of CTestLeft objects by value, with a capacity word, and a count after it.
class CTestChoices : public CObject {
    OM_DECLARE_CLASS(CTestChoices)
public:
    CTestChoices() { InitPropertyDefaults(); }
    ~CTestChoices() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    CTestLeft* m_Items = nullptr;
    uint32_t m_ItemCount = 0;
    uint32_t m_ItemCapacity = 0;
    int32_t m_Count = 0;
};

// A version record: its number and a text.
class CTestVersion : public CObject {
    OM_DECLARE_CLASS(CTestVersion)
public:
    CTestVersion() { InitPropertyDefaults(); }
    ~CTestVersion() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    int32_t m_Number = 0;
    CRefString m_Info;
};

class CNamedValueList;

// List-item fields over three named lists.
class CTestSkin : public CObject {
    OM_DECLARE_CLASS(CTestSkin)
public:
    CTestSkin() { InitPropertyDefaults(); }
    ~CTestSkin() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);
    static CNamedValueList& BlitTypes();
    static CNamedValueList& Fonts();
    static CNamedValueList& Choices();

    int32_t m_BlitType = 0;
    int32_t m_Font = 0;
    int32_t m_Choice = 0;
};

// Test file helpers.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string InputPath(const char* name);
// A fresh scratch folder under the working folder.
std::string ScratchFolder(const char* name);
