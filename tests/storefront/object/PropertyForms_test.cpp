// A property type without a binary or bit-packed form fails those forms instead of dropping its value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ObjectTestClasses.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CObjectArrayProperty.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// A type with a text form only: the compact forms are left to the base.
class CTextOnlyProperty : public CProperty {
public:
    using CProperty::CProperty;
    // Clone copies through the copy constructor, so the clone keeps the name and field offset
    // given at construction.
    CProperty* Clone() const override { return new CTextOnlyProperty(*this); }
    bool HasSimpleValue() const override { return true; }
    // The value is treated as exactly 4 bytes: SetToDefaultAt zeroes them and CopyValueAt copies
    // them.
    void SetToDefaultAt(CObject*, void* value) const override { std::memset(value, 0, 4); }
    void CopyValueAt(CObject*, void* dst, const void* src) const override { std::memcpy(dst, src, 4); }
    // The text form is the value as a signed decimal number; ValueFromTextAt reads it back with
    // ToInt.
    void ValueToTextAt(const void* value, CRefString& out) const override
    {
        int32_t n;
        std::memcpy(&n, value, 4);
        out.Format("%d", n);
    }
    void ValueFromTextAt(CObject*, void* value, const CRefString& text, CObjectFileStream*) const override
    {
        const int32_t n = text.ToInt();
        std::memcpy(value, &n, 4);
    }
};

// An ordinary int property comes before the text-only one, so any failure happens after a value
// that could be written.
class CTestTextOnly : public CObject {
    OM_DECLARE_CLASS(CTestTextOnly)
public:
    CTestTextOnly() { InitPropertyDefaults(); }
    ~CTestTextOnly() override { DestroyProperties(); }
    static void Declare(CClassInfo* info)
    {
        info->AddProperty(new CIntProperty("Before", OM_FIELD(CTestTextOnly, m_Before), 0, 1, 0, nullptr, 0, 0));
        info->AddProperty(new CTextOnlyProperty("Text Only", nullptr, OM_FIELD(CTestTextOnly, m_TextOnly), 1));
    }

    int32_t m_Before = 0;
    int32_t m_TextOnly = 0;
};

// Registers the class with CObject as its base and Declare as the function that adds its
// properties.
OM_IMPLEMENT_CLASS(CTestTextOnly, CObject, 1.0f, &CTestTextOnly::Declare)

TEST(PropertyForms, ATypeWithoutABinaryFormFailsTheWriteAndTheRead)
{
    CTestTextOnly object;
    object.m_Before = 4;
    object.m_TextOnly = 9;
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    // The binary write returns false and marks the stream as holding values it could not write,
    // instead of silently leaving the field out.
    EXPECT_FALSE(object.WriteBinary(out));
    EXPECT_TRUE(out.HasUnwritableValues());

    // Whatever bytes follow, the type cannot take them.
    std::string bytes = out.GetBytes() + std::string("\x09\x00\x00\x00", 4);
    CObjectFileStream in;
    in.Attach(bytes, CObjectFileStream::kRead, true);
    CTestTextOnly back;
    EXPECT_FALSE(back.ReadBinary(in));

    // A class whose types all have the form writes and reads; a stream opened again starts clean.
    CTestThing thing;
    // Attaching again clears the unwritable mark set by the failed write above.
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    EXPECT_FALSE(out.HasUnwritableValues());
    EXPECT_TRUE(thing.WriteBinary(out));
    CObjectFileStream thingIn;
    thingIn.Attach(out.GetBytes(), CObjectFileStream::kRead, true);
    CTestThing thingBack;
    EXPECT_TRUE(thingBack.ReadBinary(thingIn));
}

TEST(PropertyForms, ATypeWithoutABitPackedFormFailsTheWriteAndTheRead)
{
    CTestTextOnly object;
    object.m_TextOnly = 9;
    CBitWriter writer;
    // With no reference object every field is sent, and the text-only field makes the bit writer
    // fail.
    EXPECT_FALSE(object.WriteNet(writer, nullptr));
    EXPECT_TRUE(writer.HasFailed());

    // Every bit a message could hold is refused by the type, and the failure names the field.
    const uint8_t bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    CBitReader reader(nullptr, bytes, sizeof bytes);
    CTestTextOnly back;
    EXPECT_FALSE(back.ReadNet(reader));
    EXPECT_TRUE(reader.HasFailed());
    // The reader's failure text must contain the property name in double quotes.
    EXPECT_NE(std::string(reader.GetFailureText().c_str()).find("\"Text Only\""), std::string::npos)
        << reader.GetFailureText().c_str();

    // An unchanged value sends no bits of its own, so nothing fails.
    CTestTextOnly same;
    same.m_TextOnly = 9;
    CBitWriter delta;
    // Both objects hold 9 in m_TextOnly and 0 in m_Before, so with same as the reference no field
    // has bits to send, and the write succeeds.
    EXPECT_TRUE(object.WriteNet(delta, &same));

    CTestThing thing;
    CBitWriter good;
    EXPECT_TRUE(thing.WriteNet(good, nullptr));
    EXPECT_FALSE(good.HasFailed());
}

// Reads a message into target; false when the reader failed or bits were left over.
bool ReadInto(CObject& target, const CBitWriter& writer)
{
    // Reads the message back; fewer than 8 bits left means only the padding of the last byte
    // remains, while a whole byte or more left over counts as a failure.
    CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
    return target.ReadNet(reader) && reader.GetBitsLeft() < 8;
}

TEST(PropertyForms, PointsHeapTextsAndObjectArraysGoInTheBitPackedForm)
{
    CTestWidget widget;
    widget.m_Position[0] = 3;
    widget.m_Position[1] = -4;
    // The bitmap is a heap copy; 8 bytes hold the seven characters and the terminator.
    widget.m_Bitmap = static_cast<char*>(std::malloc(8));
    std::memcpy(widget.m_Bitmap, "pic.tga", 8);
    CBitWriter writer;
    ASSERT_TRUE(widget.WriteNet(writer, nullptr));
    CTestWidget back;
    ASSERT_TRUE(ReadInto(back, writer));
    EXPECT_EQ(back.m_Position[0], 3);
    EXPECT_EQ(back.m_Position[1], -4);
    ASSERT_NE(back.m_Bitmap, nullptr);
    EXPECT_STREQ(back.m_Bitmap, "pic.tga");

    struct Case {
        const char* name;
        // withReference decides whether the write is a delta against the reference or a full send.
        std::vector<int32_t> sent, reference;  // the B value of each element; no reference when empty
        bool withReference;
    };
    const Case cases[] = {
        {"three items", {7, 8, 9}, {}, false},
        {"none", {}, {}, false},
        {"one more than the reference", {7, 8, 9}, {7, 5}, true},
        {"one fewer than the reference", {7}, {7, 5}, true},
        {"the same count, one changed", {7, 6}, {7, 5}, true},
    };
    const auto* list = static_cast<const CObjectArrayProperty*>(
        CTestChoices::GetStaticClassInfo()->FindProperty(CRefString("Choice List"), nullptr));
    ASSERT_NE(list, nullptr);
    // SetCount sizes the object array before the m_B values are set, so indexing m_Items stays
    // inside the count.
    auto fill = [list](CTestChoices& choices, const std::vector<int32_t>& values) {
        ASSERT_TRUE(list->SetCount(&choices, static_cast<uint32_t>(values.size())));
        for (size_t i = 0; i < values.size(); ++i) choices.m_Items[i].m_B = values[i];
    };
    for (const Case& c : cases) {
        CTestChoices sent, reference;
        fill(sent, c.sent);
        fill(reference, c.reference);
        CBitWriter coded;
        ASSERT_TRUE(sent.WriteNet(coded, c.withReference ? &reference : nullptr)) << c.name;
        // The reader holds the reference values, as the other side of the link does.
        CTestChoices received;
        // Without a reference the receiver starts with four items of 1, so the read must replace
        // the count as well as the values. For example, "three items" must end with 3 items and
        // "none" with 0.
        fill(received, c.withReference ? c.reference : std::vector<int32_t>{1, 1, 1, 1});
        ASSERT_TRUE(ReadInto(received, coded)) << c.name;
        ASSERT_EQ(received.m_ItemCount, c.sent.size()) << c.name;
        for (size_t i = 0; i < c.sent.size(); ++i) EXPECT_EQ(received.m_Items[i].m_B, c.sent[i]) << c.name << " item " << i;
    }
}

// Each value is set through its text form, written in binary and compared byte for byte, read back
// and compared, then written as bits and compared by bytes and bit length, and finally read back
// from those bits.
TEST(PropertyForms, ValueTypesWriteTheirCompactFormsByteExact)
{
    struct Case {
        const char* name;
        std::unique_ptr<CProperty> property;
        const char* text;  // the value, set through the text form
        std::string binary;
        std::vector<uint8_t> bits;
        uint32_t bitLength;
    };
    // Limits of 0 and 0 give a full 32 bits, written low byte first. A range of 0 to 7 gives 3
    // bits. With 0 to 5 the length depends on the value: 4 takes 3 bits and 2 takes 2. The
    // string's binary form is a 4-byte count followed by its characters, and its bit form is the
    // characters and a zero byte, 24 bits in all.
    Case cases[] = {
        {"bool", std::make_unique<CBoolProperty>("B", 0, 1, 0, 1, 0, nullptr), "1", std::string("\x01", 1), {0x01}, 1},
        {"int without limits", std::make_unique<CIntProperty>("I", 0, 4, 0, 1, 0, nullptr, 0, 0), "305419896",
         "\x78\x56\x34\x12", {0x78, 0x56, 0x34, 0x12}, 32},
        {"int 0 to 7: 3 bits", std::make_unique<CIntProperty>("I", 0, 4, 0, 1, 0, nullptr, 0, 7), "5",
         std::string("\x05\0\0\0", 4), {0x05}, 3},
        {"int 0 to 5, value 4: 3 bits", std::make_unique<CIntProperty>("I", 0, 4, 0, 1, 0, nullptr, 0, 5), "4",
         std::string("\x04\0\0\0", 4), {0x04}, 3},
        {"int 0 to 5, value 2: 2 bits", std::make_unique<CIntProperty>("I", 0, 4, 0, 1, 0, nullptr, 0, 5), "2",
         std::string("\x02\0\0\0", 4), {0x02}, 2},
        {"named int without limits", std::make_unique<CNamedIntProperty>("N", 0, 4, 0, 1, 0, nullptr, 0, 0), "-1",
         "\xFF\xFF\xFF\xFF", {0xFF, 0xFF, 0xFF, 0xFF}, 32},
        {"float", std::make_unique<CFloatProperty>("F", 0, 4, 0, 1, 0.0f, nullptr, 0.0f, 0.0f, 1.0f), "0.5",
         std::string("\0\0\0\x3F", 4), {0x00, 0x00, 0x00, 0x3F}, 32},
        {"string", std::make_unique<CStringProperty>("S", 0, sizeof(CRefString), 0, 1, "", nullptr), "ab",
         std::string("\x02\0\0\0ab", 6), {0x61, 0x62, 0x00}, 24},
    };
    for (Case& c : cases) {
        // Both buffers are zeroed, aligned for any type and big enough for the largest value here,
        // a CRefString.
        alignas(std::max_align_t) unsigned char value[sizeof(CRefString) + 8] = {};
        alignas(std::max_align_t) unsigned char back[sizeof(CRefString) + 8] = {};
        // Values are constructed before use and destroyed at the end of the loop, because the
        // string type needs real construction and destruction.
        c.property->ConstructValue(value);
        c.property->ConstructValue(back);
        c.property->ValueFromTextAt(nullptr, value, CRefString(c.text), nullptr);

        CObjectFileStream out;
        out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
        c.property->WriteBinaryAt(value, out);
        EXPECT_EQ(out.GetBytes(), c.binary) << c.name;
        EXPECT_FALSE(out.HasUnwritableValues()) << c.name;
        CObjectFileStream in;
        in.Attach(out.GetBytes(), CObjectFileStream::kRead, true);
        EXPECT_TRUE(c.property->ReadBinaryAt(nullptr, back, in)) << c.name;
        EXPECT_TRUE(c.property->ValuesEqualAt(value, back)) << c.name;

        CBitWriter writer;
        c.property->WriteBitsAt(value, nullptr, writer);
        EXPECT_EQ(std::vector<uint8_t>(writer.GetBytes(), writer.GetBytes() + writer.GetLength()), c.bits) << c.name;
        EXPECT_EQ(writer.GetBitLength(), c.bitLength) << c.name;
        // back is reset to the default before the bit read, so the equality check proves the bits
        // were read and not left over from the binary read.
        c.property->SetToDefaultAt(nullptr, back);
        CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
        c.property->ReadBitsAt(nullptr, back, reader);
        EXPECT_FALSE(reader.HasFailed()) << c.name;
        EXPECT_TRUE(c.property->ValuesEqualAt(value, back)) << c.name;

        c.property->DestroyValue(value);
        c.property->DestroyValue(back);
    }
}

}  // namespace
