// Frames as classes of the object model: their records, versions and creation by class name.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/CPaletteHolder.h"
#include "storefront/graphics/Proxy/CBatchedProxyFrame.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CObject.h"

namespace {

// The expected versions follow "declared version plus three times the parent's". For example,
// CFrameInterface is 2 + 3 × 7 = 23, and CFrame is 2 + 3 × 23 = 71.
TEST(FrameClasses, RecordsCarryTheComputedVersions)
{
    struct Case {
        const char* name;
        float version;
        bool isAbstract;
        const char* parent;
    } cases[] = {
        // Declared 2.0 with no own properties, plus three times the parent's version.
        {"CFrameInterface", 23.0f, true, "CObject"},
        {"CFrame", 71.0f, false, "CFrameInterface"},
        // Declared 1.0 directly under the root, whose version is 7.0.
        {"CPaletteHolder", 22.0f, false, "CObject"},
        {"CProxyFrame", 70.0f, false, "CFrameInterface"},
        {"COffsetProxyFrame", 210.0f, false, "CProxyFrame"},
        {"CClippedProxyFrame", 210.0f, false, "CProxyFrame"},
        {"CScaledProxyFrame", 210.0f, false, "CProxyFrame"},
        {"COffsetClippedProxyFrame", 211.0f, false, "CProxyFrame"},
        {"CBatchedProxyFrame", 210.0f, false, "CProxyFrame"},
        {"CScaledFrameHolder", 22.0f, true, "CObject"},
        {"CDirtyRectFrame", 213.0f, false, "CFrame"},
    };
    // Records are built on first use.
    for (CClassInfo* (*record)() : {&CScaledProxyFrame::GetStaticClassInfo, &CScaledFrameHolder::GetStaticClassInfo,
                                    &CBatchedProxyFrame::GetStaticClassInfo, &CDirtyRectFrame::GetStaticClassInfo,
                                    &COffsetClippedProxyFrame::GetStaticClassInfo})
        (void)record();
    for (const Case& c : cases) {
        int32_t index = -1;
        // Find returns the record and writes its place in the registry through index.
        CClassInfo* record = GetClassRegistry().Find(c.name, &index);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_GE(index, 0) << c.name;
        EXPECT_STREQ(record->GetName(), c.name) << c.name;
        EXPECT_EQ(record->GetVersion(), c.version) << c.name;
        EXPECT_EQ(record->IsAbstract(), c.isAbstract) << c.name;
        ASSERT_NE(record->GetParent(), nullptr) << c.name;
        EXPECT_STREQ(record->GetParent()->GetName(), c.parent) << c.name;
    }
    // The parent link is the very record that CFrameInterface hands out, not a copy with the same
    // name.
    EXPECT_EQ(CFrame::GetStaticClassInfo()->GetParent(), CFrameInterface::GetStaticClassInfo());
}

TEST(FrameClasses, FrameIsCreatedByClassName)
{
    // The name is matched as given, without its leading 'C', and in lower case; all three forms
    // must make a CFrame.
    const char* names[] = {"CFrame", "Frame", "cframe"};
    for (const char* name : names) {
        std::unique_ptr<CObject> object(GetClassRegistry().CreateObject(name, 0, static_cast<uint32_t>(-1)));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->GetClassInfo(), CFrame::GetStaticClassInfo()) << name;
        EXPECT_TRUE(object->IsKindOf(CFrameInterface::GetStaticClassInfo())) << name;
        auto* frame = static_cast<CFrame*>(object.get());
        // A made frame is an empty, working surface.
        EXPECT_EQ(frame->GetPixels(), nullptr) << name;
        frame->Create(3, 2, 16);
        // Pitch is counted in pixels: 3 for a 3-wide frame at 16 bits, not 6 bytes.
        EXPECT_EQ(frame->GetPitch(), 3u) << name;
        // A plain frame is its own drawing target.
        EXPECT_EQ(frame->GetTargetFrame(), frame) << name;
    }
}

TEST(FrameClasses, ObjectSizeCountsThePixels)
{
    CFrame frame;
    const uint32_t empty = frame.GetObjectSize();
    EXPECT_EQ(empty, CFrame::GetStaticClassInfo()->GetObjectSize());
    frame.Create(4, 3, 24);
    // The object size is the class size plus the pixel bytes: 4 × 3 pixels at 3 bytes each add 36.
    EXPECT_EQ(frame.GetObjectSize(), empty + 4 * 3 * 3);
}

TEST(FrameClasses, FramePaletteLivesInAHolderObject)
{
    CPalette palette;
    palette.Create(CPalette::kColours);
    palette.SetEntry(3, 10, 20, 30);
    CFrame frame;
    EXPECT_EQ(frame.GetPalette(), nullptr);
    frame.SetPalette(palette);
    ASSERT_NE(frame.GetPalette(), nullptr);
    // SetPalette stores a copy in a holder the frame owns, so the frame's palette is a different
    // object from the one passed in, with the same entries.
    EXPECT_NE(frame.GetPalette(), &palette);
    uint32_t r = 0, g = 0, b = 0;
    frame.GetPalette()->GetEntry(3, r, g, b);
    EXPECT_EQ(r, 10u);
    EXPECT_EQ(b, 30u);
    // Setting the frame's own palette again keeps it.
    frame.SetPalette(*frame.GetPalette());
    // Passing the frame its own palette must not free the entries before they are copied; entry 3
    // still reads back as 10, 20, 30.
    frame.GetPalette()->GetEntry(3, r, g, b);
    EXPECT_EQ(g, 20u);
    frame.RemovePalette();
    EXPECT_EQ(frame.GetPalette(), nullptr);
}

TEST(FrameClasses, PaletteHolderIsCreatedByNameAndClonesItsPalette)
{
    std::unique_ptr<CObject> made(GetClassRegistry().CreateObject("CPaletteHolder", 0, static_cast<uint32_t>(-1)));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetClassInfo(), CPaletteHolder::GetStaticClassInfo());
    auto* holder = static_cast<CPaletteHolder*>(made.get());
    // A holder made by name starts with no table.
    EXPECT_EQ(holder->GetPalette().table, nullptr);
    holder->GetPalette().Create(CPalette::kRemap);
    holder->GetPalette().table[7] = 99;
    std::unique_ptr<CObject> copy(holder->Clone(0, static_cast<uint32_t>(-1)));
    ASSERT_NE(copy, nullptr);
    const CPalette& copied = static_cast<CPaletteHolder*>(copy.get())->GetPalette();
    ASSERT_NE(copied.table, nullptr);
    // Clone gives the copy its own table with the same kind and entries, so changing one palette
    // leaves the other alone.
    EXPECT_NE(copied.table, holder->GetPalette().table);
    EXPECT_EQ(copied.kind, static_cast<uint32_t>(CPalette::kRemap));
    EXPECT_EQ(copied.table[7], 99);
}

TEST(FrameClasses, PaletteIsTheFramesDynamicValue)
{
    const CPaletteHolderProperty* property = CFrame::GetPaletteProperty();
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->GetName().c_str(), "Palette");
    CFrame frame;
    // A frame has no dynamic store until a palette is set. The palette then lives as the dynamic
    // value "Palette", and GetPalette points into that holder.
    EXPECT_EQ(frame.GetDynamicStore(), nullptr);
    CPalette palette;
    palette.Create(CPalette::kColours);
    palette.SetEntry(1, 4, 5, 6);
    frame.SetPalette(palette);
    EXPECT_TRUE(property->HasDynamicValue(&frame));
    CPaletteHolder* holder = property->GetDynamicValue(&frame);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(frame.GetPalette(), &holder->GetPalette());

    // Copies of the frame as an object get a palette of their own with the same entries.
    std::unique_ptr<CObject> copy(frame.Clone(0, static_cast<uint32_t>(-1)));
    ASSERT_NE(copy, nullptr);
    CPalette* copied = static_cast<CFrame*>(copy.get())->GetPalette();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, frame.GetPalette());
    uint32_t r = 0, g = 0, b = 0;
    copied->GetEntry(1, r, g, b);
    EXPECT_EQ(g, 5u);
    // The cloned palette is a separate object, yet the frames compare equal, so IsEqual compares
    // palette contents, not pointers.
    EXPECT_TRUE(copy->IsEqual(&frame));

    frame.RemovePalette();
    // RemovePalette removes the dynamic value as well as the palette.
    EXPECT_FALSE(property->HasDynamicValue(&frame));
    EXPECT_EQ(frame.GetPalette(), nullptr);
}

// A palette is accepted inside the Dynamic Properties block, with or without the holder's empty
// braces, or as a plain line that uses the name without 'C'. A line naming another class is
// ignored. When written back, each form becomes the tab-indented dynamic block with no empty
// holder block; a null canonical skips that check.
TEST(FrameClasses, PaletteTextForms)
{
    struct Case {
        const char* name;
        const char* text;
        bool hasPalette;
        const char* canonical;
    } cases[] = {
        {"in the dynamic block", "CFrame\r\n{\r\n\tDynamic Properties=1\r\n\t{\r\n\t\tPalette=CPaletteHolder\r\n\t}\r\n}\r\n",
         true, nullptr},
        {"with the holder's empty block",
         "CFrame\r\n{\r\nDynamic Properties=1\r\n{\r\nPalette=CPaletteHolder\r\n{\r\n}\r\n}\r\n}\r\n", true,
         "CFrame\r\n{\r\n\tDynamic Properties=1\r\n\t{\r\n\t\tPalette=CPaletteHolder\r\n\t}\r\n}\r\n"},
        {"as a plain line", "CFrame\r\n{\r\nPalette=PaletteHolder\r\n}\r\n", true,
         "CFrame\r\n{\r\n\tDynamic Properties=1\r\n\t{\r\n\t\tPalette=CPaletteHolder\r\n\t}\r\n}\r\n"},
        {"another class is ignored", "CFrame\r\n{\r\nPalette=CFrame\r\n}\r\n", false, nullptr},
        {"no palette", "CFrame\r\n{\r\n}\r\n", false, "CFrame\r\n{\r\n}\r\n"},
    };
    for (const Case& c : cases) {
        {
            // Each case overwrites frame.txt. The inner scope closes the stream, so the file is
            // complete before CreateObjectFromFile reads it.
            std::ofstream out("frame.txt", std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        std::unique_ptr<CObject> object(CreateObjectFromFile("frame.txt", 0, false, nullptr));
        ASSERT_NE(object, nullptr) << c.name;
        ASSERT_EQ(object->GetClassInfo(), CFrame::GetStaticClassInfo()) << c.name;
        auto* frame = static_cast<CFrame*>(object.get());
        EXPECT_EQ(frame->GetPalette() != nullptr, c.hasPalette) << c.name;
        if (c.canonical != nullptr) {
            std::string written;
            object->RenderText(written, 0);
            EXPECT_EQ(written, c.canonical) << c.name;
        }
    }
}

} // namespace
