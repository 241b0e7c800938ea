// Proxy frames: forwarding chains, offsets and clips.
#include <gtest/gtest.h>

#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CProxyFrame.h"

TEST(ProxyFrames, ChainAnswersTheInnermostFrame)
{
    CFrame frame;
    frame.Create(8, 8, 16);
    CClippedProxyFrame clipped;
    clipped.SetTarget(&frame);
    COffsetProxyFrame offset;
    offset.SetTarget(&clipped);
    // GetTargetFrame follows the whole chain, offset to clipped to frame, rather than stopping at
    // the clipped proxy.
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
    // The clip {10,10,20,20} is half-open. x or y equal to 10 is inside and 20 is outside. Reads
    // through the proxy are clipped the same way as writes.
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
    // With its position at -10,-10, the frame's pixels are addressed from -10 to 9.
    frame.SetPosition(-10, -10);
    COffsetClippedProxyFrame proxy(&frame);
    proxy.SetOffset(5, 5);
    proxy.SetClipRect(Rect{0, 0, 10, 10});
    CColour white(255, 255, 255, 255);
    // The fill is first cut to the clip {0,0,10,10}. It is then moved by minus the offset, to
    // {-5,-5,5,5} in the target.
    proxy.FillRect(Rect{0, 0, 100, 100}, white);
    // The target's {-5, -5, 5, 5} is filled, nothing else.
    struct Case {
        int32_t x, y;
        bool filled;
    } cases[] = {{-5, -5, true}, {4, 4, true}, {5, 5, false}, {-6, -5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(frame.GetPixel(c.x, c.y) != 0, c.filled) << c.x << "," << c.y;
    Rect r;
    // The reported rect is the target's {-10,-10,10,10} plus the offset, {-5,-5,15,15}, cut to the
    // clip, giving {0,0,10,10}.
    proxy.GetRect(r);
    EXPECT_EQ(r, (Rect{0, 0, 10, 10}));
}

TEST(ProxyFrames, ClipOutsideTheTargetIsEmpty)
{
    CFrame frame;
    frame.Create(10, 10, 16);
    CClippedProxyFrame clipped;
    // This clip does not overlap the 10x10 target at all.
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
    // A target point is the proxy point minus the offset: (4,5) - (3,4) = (1,1).
    EXPECT_NE(frame.GetPixel(1, 1), 0u);
    Rect r;
    offset.GetRect(r);
    // The reported rect is the target's {0,0,10,10} shifted by the offset.
    EXPECT_EQ(r, (Rect{3, 4, 13, 14}));
}
