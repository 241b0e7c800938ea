// The sequence list: items from every file of its folder, sequences loaded from their sheets, the
// object file of an item, and cursors that play an item.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Library/CSequenceList.h"
#include "storefront/object/CItemTreeSource.h"
#include "storefront/object/CResourceListRegistry.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

// Creates any missing parent folders before writing, so nested paths such as
// SeqListFiles/Cursors/Arrow work on a fresh run; the file holds only a fixed marker, and the
// tests use it as an entry for the list to find.
void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "marker";
}

// Writes the sheet of an animation of `frames` opaque 4x3 frames at `fps` under Cache/<folder>.
void WriteAnimation(const char* folder, const char* name, uint32_t frames, float fps)
{
    CSequence sequence;
    sequence.SetLoadFlags(0);
    sequence.SetFramesPerSecond(fps);
    for (uint32_t i = 0; i < frames; ++i) {
        auto* frame = new CFrame;
        // 4 x 3 at 32 bits is 12 pixels of 4 bytes each, which is why the inner loop runs 12 times
        // and steps the pointer by 4.
        frame->Create(4, 3, 32);
        for (uint32_t p = 0; p < 12; ++p) {
            uint8_t* px = frame->GetPixels() + p * 4;
            // The first byte grows by 20 per frame so that the frames differ (frame 3 gets 60, the
            // last of 10 frames gets 180, still within a byte); the fourth byte of 255 keeps every
            // pixel opaque.
            px[0] = static_cast<uint8_t>(i * 20);
            px[1] = 10;
            px[2] = 20;
            px[3] = 255;
        }
        sequence.AddFrame(frame, false, false);
    }
    // An ASSERT in a void helper only returns from the helper, so a failed save is reported but
    // the calling test goes on.
    ASSERT_TRUE(sequence.SaveSheetFile(folder, name, false, 65, true));
}

}  // namespace

// An item's object file sits in the item's folder and is named '-', then the item's name, then
// Properties.txt: Cursors/Arrow gives SeqListFiles/Cursors/-ArrowProperties.txt, and a top-level
// Arrow gives SeqListFiles/-ArrowProperties.txt.
TEST(SequenceList, ObjectFileOfAnItem)
{
    Touch("SeqListFiles/Cursors/Arrow");
    Touch("SeqListFiles/Arrow");
    CSequenceList list;
    list.SetLocation(nullptr, "SeqListFiles", 0);
    ASSERT_EQ(list.GetCount(), 2u);
    struct Case {
        const char* item;
        const char* expected;
    } cases[] = {
        {"Cursors/Arrow", "SeqListFiles/Cursors/-ArrowProperties.txt"},
        {"Arrow", "SeqListFiles/-ArrowProperties.txt"},
    };
    for (const Case& c : cases) {
        const int32_t index = list.FindIndexByName(CRefString(c.item), -1);
        ASSERT_GE(index, 0) << c.item;
        CRefString path;
        // The cast is sound only because the index was just checked to be non-negative.
        list.GetFileOfEntry(static_cast<uint32_t>(index), path);
        EXPECT_STREQ(path.c_str(), c.expected) << c.item;
    }
}

TEST(SequenceList, ItemsLoadAsSequencesAndMissingFilesGiveEmptyOnes)
{
    // Holds the display depth at 16 bits for this test; frames loaded through the list are checked
    // below to come out at that depth rather than at the 32 bits they were saved with.
    DisplayDepth depth(16);
    Touch("SeqListLoad/Pointers/-Walk");
    Touch("SeqListLoad/Lost");
    // The file under -Skipped must not be counted: a folder whose name begins with '-' is not
    // walked, so only -Walk and Lost become items.
    Touch("SeqListLoad/-Skipped/Hidden");
    // The sheet is saved as Walk beside the -Walk entry, so the item finds its frames under its
    // name without the '-'.
    WriteAnimation("SeqListLoad/Pointers", "Walk", 4, 8.0f);
    CSequenceList list;
    list.SetLocation(nullptr, "SeqListLoad", 0);
    ASSERT_EQ(list.GetCount(), 2u) << "folders beginning with '-' are not walked";
    const int32_t walk = list.FindIndexByName(CRefString("Walk"), -1);
    ASSERT_GE(walk, 0) << "found by its file name, the leading '-' dropped";
    CSequence* sequence = list.GetSequence(static_cast<uint32_t>(walk));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->GetFrameCount(), 4u);
    ASSERT_NE(sequence->GetFrame(3), nullptr);
    EXPECT_EQ(sequence->GetFrame(3)->GetBitsPerPixel(), 16u) << "the list's chain converts to the display depth";
    const int32_t lost = list.FindIndexByName(CRefString("Lost"), -1);
    ASSERT_GE(lost, 0);
    CSequence* empty = list.GetSequence(static_cast<uint32_t>(lost));
    ASSERT_NE(empty, nullptr) << "a sequence without files is still answered";
    EXPECT_EQ(empty->GetFrameCount(), 0u);
    EXPECT_EQ(list.GetSequence(99), list.GetSequence(0)) << "an index past the end is the first item";
}

TEST(SequenceList, CursorsAdvanceWrapAndDraw)
{
    DisplayDepth depth(16);
    Touch("SeqListCursor/Ten");
    Touch("SeqListCursor/Empty");
    // Ten frames at 20 fps make the loop last 0.5 s, one frame per 0.05 s; Empty gets no sheet, so
    // its sequence has no frames.
    WriteAnimation("SeqListCursor", "Ten", 10, 20.0f);
    CSequenceList list;
    list.SetLocation("Sequence Cursor Test", "SeqListCursor", 0);
    const int32_t registered = GetResourceListRegistry().FindIndexByName("Sequence Cursor Test", -1);
    ASSERT_GE(registered, 0) << "a title registers the list with its cursor factory";
    CursorFactory factory = GetResourceListRegistry().GetEntry(static_cast<uint32_t>(registered)).m_CursorFactory;
    ASSERT_NE(factory, nullptr);
    CNamedListSource source(&list);
    const uint32_t ten = static_cast<uint32_t>(list.FindIndexByName(CRefString("Ten"), -1));
    const uint32_t empty = static_cast<uint32_t>(list.FindIndexByName(CRefString("Empty"), -1));

    struct Case {
        const char* name;
        uint32_t index;
        float seconds[3];
        float expected;
    } cases[] = {
        {"0.6 s at 20 fps", ten, {0.6f, 0, 0}, 2.0f},
        {"wraps keeping the fraction", ten, {0.3f, 0.3f, 0.275f}, 7.5f},
        {"huge step ends at once", ten, {1.0e9f, 0, 0}, -1.0f},
        {"not a number starts over", ten, {NAN, 0, 0}, 0.0f},
        {"backwards wraps from the end", ten, {-0.1f, 0, 0}, 8.0f},
        {"no frames stays at 0", empty, {0.6f, 5.0f, 0}, 0.0f},
    };
    // Each case gets a fresh cursor from the factory and feeds it three steps, where a zero step
    // leaves the position alone. Worked: 0.6 s x 20 = 12 frames, wrapped by 10 to 2; 0.875 s gives
    // 17.5, wrapped to 7.5; -0.1 s gives -2, counted back from 10 to 8.
    for (const Case& c : cases) {
        std::unique_ptr<CLoadableInterface> cursor(factory(&source, c.index));
        ASSERT_NE(cursor, nullptr) << c.name;
        for (float s : c.seconds)
            cursor->Advance(s);
        // The factory's object is treated as a CSequenceCursor here; a negative expected value
        // means only the range from 0 up to the 10 frames is checked.
        const float position = static_cast<CSequenceCursor*>(cursor.get())->GetPosition();
        if (c.expected < 0.0f) {
            EXPECT_GE(position, 0.0f) << c.name;
            EXPECT_LT(position, 10.0f) << c.name;
        } else {
            EXPECT_NEAR(position, c.expected, 1e-3) << c.name;
        }
    }

    CSequenceCursor past(&source, 77);
    EXPECT_EQ(past.GetSequence(), list.GetSequence(0)) << "an index past the count plays the first item";
    CSequenceCursor cursor(&source, ten);
    Rect bounds;
    cursor.GetBounds(bounds);
    EXPECT_EQ(bounds, (Rect{0, 0, 4, 3}));
    CFrame target;
    target.Create(8, 8, 16);
    // 0.15 s at 20 fps is 3 frames, so the cursor shows frame 3, whose first byte was written as
    // 60.
    cursor.Advance(0.15f);  // frame 3
    EXPECT_TRUE(cursor.Draw(target, 2, 2));
    CFrame reference;
    reference.Create(8, 8, 16);
    // The reference is the same frame drawn directly with the sequence's own blit registry, so the
    // cursor's draw must match it pixel for pixel, border included.
    ASSERT_TRUE(reference.DrawFrame(cursor.GetSequence()->GetFrame(3), 2, 2, cursor.GetSequence()->GetBlitRegistry()));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(target.GetPixel(x, y), reference.GetPixel(x, y)) << x << "," << y;
    // (3, 3) lies inside the 4 x 3 frame placed at (2, 2), which spans x 2 to 5 and y 2 to 4, so
    // it must have been drawn.
    EXPECT_NE(target.GetPixel(3, 3), 0u);

    CSequenceCursor none(&source, empty);
    EXPECT_FALSE(none.Draw(target, 0, 0));
    CSequenceList nothing;
    CNamedListSource nothingSource(&nothing);
    // A list with no items gives the cursor no sequence at all; advancing it must still be
    // harmless, and drawing reports failure.
    CSequenceCursor orphan(&nothingSource, 0);
    EXPECT_EQ(orphan.GetSequence(), nullptr);
    orphan.Advance(1.0f);
    EXPECT_FALSE(orphan.Draw(target, 0, 0));
}
