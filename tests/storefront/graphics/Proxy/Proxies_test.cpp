// Proxy frames: forwarding chains, offsets and clips.
#include <gtest/gtest.h>

#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CBatchedProxyFrame.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"
#include "storefront/graphics/Proxy/CProxyFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"

TEST(ProxyFrames, ChainAnswersTheInnermostFrame)
{
    CFrame frame;
    frame.Create(8, 8, 16);
    CClippedProxyFrame clipped;
    clipped.SetTarget(&frame);
    COffsetProxyFrame offset;
    offset.SetTarget(&clipped);
    EXPECT_EQ(offset.GetTargetFrame(), &frame);
}

TEST(ProxyFrames, ClipTable)
{
    struct Case {
        const char* name;
        int32_t x, y;
        bool reaches;
    } cases[] = {{"right edge excluded", 20, 15, false}, {"inside", 19, 15, true}, {"top edge included", 10, 10, true},
                 {"above", 12, 9, false}};
    for (const Case& c : cases) {
        CFrame frame;
        frame.Create(32, 32, 16);
        CClippedProxyFrame clipped;
        clipped.SetTargetAndClip(&frame, Rect{10, 10, 20, 20});
        CColour white(255, 255, 255, 255);
        clipped.SetPixel(c.x, c.y, white);
        EXPECT_EQ(frame.GetPixel(c.x, c.y) != 0, c.reaches) << c.name;
        EXPECT_EQ(clipped.GetPixel(c.x, c.y) != 0, c.reaches) << c.name;
    }
}

TEST(ProxyFrames, OffsetClippedFillLandsInTheTarget)
{
    CFrame frame;
    frame.Create(20, 20, 16);
    frame.SetPosition(-10, -10);
    COffsetClippedProxyFrame proxy(&frame);
    proxy.SetOffset(5, 5);
    proxy.SetClipRect(Rect{0, 0, 10, 10});
    CColour white(255, 255, 255, 255);
    proxy.FillRect(Rect{0, 0, 100, 100}, white);
    // The target's {-5, -5, 5, 5} is filled, nothing else.
    struct Case {
        int32_t x, y;
        bool filled;
    } cases[] = {{-5, -5, true}, {4, 4, true}, {5, 5, false}, {-6, -5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(frame.GetPixel(c.x, c.y) != 0, c.filled) << c.x << "," << c.y;
    Rect r;
    proxy.GetRect(r);
    EXPECT_EQ(r, (Rect{0, 0, 10, 10}));
}

TEST(ProxyFrames, ClipOutsideTheTargetIsEmpty)
{
    CFrame frame;
    frame.Create(10, 10, 16);
    CClippedProxyFrame clipped;
    clipped.SetTargetAndClip(&frame, Rect{50, 50, 60, 60});
    Rect r;
    clipped.GetRect(r);
    EXPECT_TRUE(r.IsEmpty());
}

TEST(ProxyFrames, OffsetMovesBlitsAndLines)
{
    CFrame frame, dot;
    frame.Create(10, 10, 16);
    dot.Create(1, 1, 16);
    CColour white(255, 255, 255, 255);
    dot.Fill(white);
    COffsetProxyFrame offset;
    offset.SetTarget(&frame);
    offset.SetOffset(3, 4);
    offset.SetPixel(4, 5, white);
    EXPECT_NE(frame.GetPixel(1, 1), 0u);
    Rect r;
    offset.GetRect(r);
    EXPECT_EQ(r, (Rect{3, 4, 13, 14}));
}

TEST(ProxyFrames, ClassRecords)
{
    // Versions as the object model computes them: declared, plus three times the parent's.
    struct Case {
        const char* name;
        float version;
        bool isAbstract;
        const char* parent;
    } cases[] = {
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
    (void)CScaledProxyFrame::GetStaticClassInfo();
    (void)CScaledFrameHolder::GetStaticClassInfo();
    (void)CBatchedProxyFrame::GetStaticClassInfo();
    (void)CDirtyRectFrame::GetStaticClassInfo();
    (void)COffsetClippedProxyFrame::GetStaticClassInfo();
    for (const Case& c : cases) {
        CClassInfo* record = GetClassRegistry().Find(c.name, nullptr);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->GetVersion(), c.version) << c.name;
        EXPECT_EQ(record->IsAbstract(), c.isAbstract) << c.name;
        ASSERT_NE(record->GetParent(), nullptr) << c.name;
        EXPECT_STREQ(record->GetParent()->GetName(), c.parent) << c.name;
    }
}
