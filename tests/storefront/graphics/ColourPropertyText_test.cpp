// Colour fields of objects in text object files: reading, canonical writing and the round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "storefront/graphics/CColour.h"
#include "storefront/graphics/ColourProperty.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

namespace {

// One colour field without alpha and one with it.
class CTestSwatch : public CObject {
    OM_DECLARE_CLASS(CTestSwatch)
public:
    // Applies the declared defaults, so a new swatch holds fill 10,20,30,255 and shadow 0,0,0,0,
    // as the "defaults" case expects.
    CTestSwatch() { InitPropertyDefaults(); }
    ~CTestSwatch() override { DestroyProperties(); }
    static void Declare(CClassInfo* info)
    {
        // Fill is declared without alpha, so its text form has three components and a fourth one
        // read from a file is dropped.
        info->AddProperty(new ColourProperty("Fill Colour", OM_FIELD(CTestSwatch, m_Fill), 0, 1, 10, 20, 30, 255,
                                             nullptr));
        auto* shadow = new ColourProperty("Shadow Colour", OM_FIELD(CTestSwatch, m_Shadow), 0, 1, 0, 0, 0, 0, nullptr);
        // With alpha, the shadow is written with four components, and a three-component entry
        // leaves its alpha at 255.
        shadow->SetWithAlpha();
        info->AddProperty(shadow);
    }

    CColour m_Fill;
    CColour m_Shadow;
};

// The declared version 1.0f is the one whose bit pattern appears in the binary form checked below.
OM_IMPLEMENT_CLASS(CTestSwatch, CObject, 1.0f, &CTestSwatch::Declare)

std::unique_ptr<CObject> ReadObject(const std::string& bytes, const char* fileName)
{
    {
        // The inner scope closes the stream so the file is complete before it is read back.
        std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The object comes back as a raw pointer, which the caller now owns; a null pointer means the
    // read failed.
    return std::unique_ptr<CObject>(CreateObjectFromFile(fileName, 0, false, nullptr));
}

std::string SwatchText(const char* fill, const char* shadow)
{
    // The form RenderText is expected to produce: CRLF line ends, one tab before each entry, and
    // both fields always written, even at their defaults.
    return std::string("CTestSwatch\r\n{\r\n\tFill Colour=") + fill + "\r\n\tShadow Colour=" + shadow + "\r\n}\r\n";
}

TEST(ColourPropertyText, ObjectsReadWriteAndRoundTrip)
{
    struct Case {
        const char* name;
        const char* body;  // the entry lines of the file
        uint32_t fill[4];
        uint32_t shadow[4];
        std::string canonical;
    } cases[] = {
        {"defaults", "", {10, 20, 30, 255}, {0, 0, 0, 0}, SwatchText("10,20,30", "0,0,0,0")},
        {"red without alpha", "Fill Colour=255,0,0\r\n", {255, 0, 0, 255}, {0, 0, 0, 0},
         SwatchText("255,0,0", "0,0,0,0")},
        {"black at alpha 128", "Shadow Colour=0,0,0,128\r\n", {10, 20, 30, 255}, {0, 0, 0, 128},
         SwatchText("10,20,30", "0,0,0,128")},
        {"three components where alpha is kept", "Shadow Colour=1,2,3\r\n", {10, 20, 30, 255}, {1, 2, 3, 255},
         SwatchText("10,20,30", "1,2,3,255")},
        {"alpha given to a field without it", "Fill Colour=4,5,6,7\r\n", {4, 5, 6, 255}, {0, 0, 0, 0},
         SwatchText("4,5,6", "0,0,0,0")},
        {"unreadable text keeps the value", "Fill Colour=red\r\n", {10, 20, 30, 255}, {0, 0, 0, 0},
         SwatchText("10,20,30", "0,0,0,0")},
    };
    for (const Case& c : cases) {
        // An empty body gives a file holding only the braces, so every field keeps its default.
        auto object = ReadObject(std::string("CTestSwatch\r\n{\r\n") + c.body + "}\r\n", "swatch.txt");
        ASSERT_NE(object, nullptr) << c.name;
        // Checking the class first keeps the static_cast below from reading a different kind of
        // object.
        ASSERT_EQ(object->GetClassInfo(), CTestSwatch::GetStaticClassInfo()) << c.name;
        auto* swatch = static_cast<CTestSwatch*>(object.get());
        const CColour* fields[2] = {&swatch->m_Fill, &swatch->m_Shadow};
        const uint32_t* wanted[2] = {c.fill, c.shadow};
        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(fields[f]->red, wanted[f][0]) << c.name << " field " << f;
            EXPECT_EQ(fields[f]->green, wanted[f][1]) << c.name << " field " << f;
            EXPECT_EQ(fields[f]->blue, wanted[f][2]) << c.name << " field " << f;
            EXPECT_EQ(fields[f]->alpha, wanted[f][3]) << c.name << " field " << f;
        }

        std::string written;
        object->RenderText(written, 0);
        EXPECT_EQ(written, c.canonical) << c.name;

        // Reading the written text must give an equal object that writes the same text, so the
        // canonical form reproduces itself.
        auto again = ReadObject(written, "swatch_again.txt");
        ASSERT_NE(again, nullptr) << c.name;
        EXPECT_TRUE(again->IsEqual(object.get())) << c.name;
        std::string rewritten;
        again->RenderText(rewritten, 0);
        EXPECT_EQ(rewritten, written) << c.name;
    }
}

TEST(ColourPropertyText, CopiesAndComparesThroughTheObjectModel)
{
    CTestSwatch source;
    source.m_Fill.SetRgba(1, 2, 3, 255);
    source.m_Shadow.SetRgba(9, 8, 7, 6);
    // The second argument has all bits set.
    std::unique_ptr<CObject> copy(source.Clone(0, static_cast<uint32_t>(-1)));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(&source));
    EXPECT_EQ(static_cast<CTestSwatch*>(copy.get())->m_Shadow.Pixel32(), source.m_Shadow.Pixel32());

    copy->ResetToDefaults();
    EXPECT_FALSE(copy->IsEqual(&source));
    // Pixel32 packs alpha, red, green and blue from the high byte down: FF, 0A, 14, 1E is the fill
    // default 255 alpha, 10, 20, 30.
    EXPECT_EQ(static_cast<CTestSwatch*>(copy.get())->m_Fill.Pixel32(), 0xFF0A141Eu);
}

TEST(ColourPropertyText, BinaryAndBitPackedFormsCarryTheColours)
{
    struct Case {
        const char* name;
        uint8_t fill[3];
        uint8_t shadow[4];
    } cases[] = {
        {"defaults", {10, 20, 30}, {0, 0, 0, 0}},
        {"a font's and a skin's colours", {26, 36, 56}, {22, 34, 52, 220}},
        {"extremes", {255, 0, 255}, {0, 255, 0, 255}},
    };
    uint32_t version = 0;
    const float declared = CTestSwatch::GetStaticClassInfo()->GetVersion();
    // The float's bit pattern is copied byte for byte instead of being converted, since the stream
    // holds the raw bits.
    std::memcpy(&version, &declared, 4);
    for (const Case& c : cases) {
        CTestSwatch swatch;
        swatch.m_Fill.SetRgba(c.fill[0], c.fill[1], c.fill[2], 255);
        swatch.m_Shadow.SetRgba(c.shadow[0], c.shadow[1], c.shadow[2], c.shadow[3]);

        CObjectFileStream out;
        out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
        ASSERT_TRUE(swatch.WriteBinary(out)) << c.name;
        // Marker 27.0, the version, no dynamic values, then blue, green, red (and alpha) of each.
        std::string expected("\x00\x00\xD8\x41", 4);
        for (int i = 0; i < 4; ++i)
            expected += static_cast<char>(version >> (8 * i));
        expected += std::string(4, '\0');
        for (uint8_t b : {c.fill[2], c.fill[1], c.fill[0], c.shadow[2], c.shadow[1], c.shadow[0], c.shadow[3]})
            expected += static_cast<char>(b);
        EXPECT_EQ(out.GetBytes(), expected) << c.name;

        CTestSwatch fromBinary;
        // A value no case uses, so a read that left the field alone would fail the comparison.
        fromBinary.m_Fill.SetRgba(1, 1, 1, 1);
        CObjectFileStream in;
        in.Attach(out.GetBytes(), CObjectFileStream::kRead, true);
        ASSERT_TRUE(fromBinary.ReadBinary(in)) << c.name;
        EXPECT_EQ(fromBinary.m_Fill.Pixel32(), swatch.m_Fill.Pixel32()) << c.name;
        EXPECT_EQ(fromBinary.m_Shadow.Pixel32(), swatch.m_Shadow.Pixel32()) << c.name;

        // A cut anywhere in the colours fails the read.
        for (size_t keep = 12; keep < expected.size(); ++keep) {
            // Each cut starts from a fresh object; the header's 12 bytes are always kept, so the
            // cut lands somewhere in the 7 colour bytes.
            CTestSwatch cut;
            CObjectFileStream part;
            part.Attach(expected.substr(0, keep), CObjectFileStream::kRead, true);
            EXPECT_FALSE(cut.ReadBinary(part)) << c.name << " cut at " << keep;
        }

        CBitWriter writer;
        ASSERT_TRUE(swatch.WriteNet(writer, nullptr)) << c.name;
        CTestSwatch fromBits;
        fromBits.m_Fill.SetRgba(1, 1, 1, 1);
        // The reader gets no owner and sees exactly the writer's bytes and length.
        CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
        ASSERT_TRUE(fromBits.ReadNet(reader)) << c.name;
        EXPECT_EQ(fromBits.m_Fill.Pixel32(), swatch.m_Fill.Pixel32()) << c.name;
        EXPECT_EQ(fromBits.m_Shadow.Pixel32(), swatch.m_Shadow.Pixel32()) << c.name;
        // Fewer than 8 bits left means the read used everything but the padding of the last byte.
        EXPECT_LT(reader.GetBitsLeft(), 8u) << c.name;
    }
}

} // namespace
