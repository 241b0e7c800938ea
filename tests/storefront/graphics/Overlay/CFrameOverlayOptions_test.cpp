// Text-overlay sets: caption defaults, the set's text form and the overlay library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "storefront/graphics/Library/COverlayLibrary.h"
#include "storefront/graphics/Overlay/CFrameOverlayOptions.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// Renders an object's text form into a fresh string, so a test can search the string or attach it
// to a stream and read it back.
std::string TextOf(CObject& object)
{
    std::string out;
    object.RenderText(out, 0);
    return out;
}

}  // namespace

TEST(TextOverlay, NewCaptionHasItsDefaults)
{
    CFrameOverlayTextOverlay caption;
    // The defaults are checked only after ResetToDefaults, so a bare constructor is not assumed to
    // hold them.
    caption.ResetToDefaults();
    EXPECT_STREQ(caption.GetText().c_str(), "* Some cool message to put in the slideshow!");
    EXPECT_EQ(caption.GetWrappingWidth(), 350);
    EXPECT_EQ(caption.GetLineSpacing(), 2);
    EXPECT_EQ(caption.GetJustification(), 0);
    EXPECT_EQ(caption.GetHotSpotX(), 0);
    // Round trip: the caption's own rendering, read into a second caption, must carry the default
    // text back.
    CFrameOverlayTextOverlay back;
    CObjectFileStream stream;
    ASSERT_TRUE(stream.Attach(TextOf(caption), CObjectFileStream::kRead, true));
    ASSERT_TRUE(back.ReadFromStream(stream));
    EXPECT_STREQ(back.GetText().c_str(), "* Some cool message to put in the slideshow!");
}

TEST(TextOverlay, EmptySetWritesAZeroCountArray)
{
    // A set with no captions still writes the array block, with a count of 0 rather than leaving
    // the key out.
    CFrameOverlayOptions set;
    set.ResetToDefaults();
    const std::string text = TextOf(set);
    // On failure the whole rendering is printed after the message, so the missing key can be seen
    // in context.
    EXPECT_NE(text.find("Text Overlays=Array"), std::string::npos) << text;
    EXPECT_NE(text.find("Item Count=0"), std::string::npos) << text;
}

TEST(TextOverlay, CaptionsReadByTheirNamesAndSecondNames)
{
    // The two items use different key names for the same fields. The first uses "Text HotSpot
    // Coordinates" with an "x,y" pair. The second uses "Text Bounds Left" and "Pixels Between
    // Lines". Lines end in CRLF and nest by tabs.
    const char* kSet = "CFrameOverlayOptions\r\n{\r\n"
                       "\tText Overlays=Array\r\n\t{\r\n\t\tItem Count=2\r\n"
                       "\t\tArray Item=CFrameOverlayTextOverlay\r\n\t\t{\r\n"
                       "\t\t\tText String=Welcome\r\n\t\t\tText HotSpot Coordinates=12,34\r\n"
                       "\t\t\tText Wrapping Width=200\r\n\t\t\tJustification=Justify Right\r\n\t\t}\r\n"
                       "\t\tArray Item=CFrameOverlayTextOverlay\r\n\t\t{\r\n"
                       "\t\t\tText Bounds Left=-5,6\r\n\t\t\tPixels Between Lines=9\r\n"
                       "\t\t\tJustification=Justify Center\r\n\t\t}\r\n"
                       "\t}\r\n}\r\n";
    CFrameOverlayOptions set;
    CObjectFileStream stream;
    ASSERT_TRUE(stream.Attach(kSet, CObjectFileStream::kRead, true));
    ASSERT_TRUE(set.ReadFromStream(stream));
    ASSERT_EQ(set.GetOverlayCount(), 2u);
    const CFrameOverlayTextOverlay* first = set.GetOverlay(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetText().c_str(), "Welcome");
    EXPECT_EQ(first->GetHotSpotX(), 12);
    EXPECT_EQ(first->GetHotSpotY(), 34);
    EXPECT_EQ(first->GetWrappingWidth(), 200);
    // "Justify Right" reads as 2, "Justify Center" as 1 and the default as 0.
    EXPECT_EQ(first->GetJustification(), 2);
    const CFrameOverlayTextOverlay* second = set.GetOverlay(1);
    ASSERT_NE(second, nullptr);
    // "Text Bounds Left=-5,6" lands in the hot spot, so the second name feeds the same field as
    // the first. A negative x is kept.
    EXPECT_EQ(second->GetHotSpotX(), -5);
    EXPECT_EQ(second->GetLineSpacing(), 9);
    EXPECT_EQ(second->GetJustification(), 1);
    // The second item gives no Text String, so it keeps the default text. Each item therefore
    // starts from its defaults before its keys are read.
    EXPECT_STREQ(second->GetText().c_str(), "* Some cool message to put in the slideshow!");

    // Written again, the set reads back the same.
    CFrameOverlayOptions again;
    CObjectFileStream rewritten;
    ASSERT_TRUE(rewritten.Attach(TextOf(set), CObjectFileStream::kRead, true));
    ASSERT_TRUE(again.ReadFromStream(rewritten));
    // IsEqual holds after a rewrite, so every field read through either name is written out again
    // in a form that reads back the same.
    EXPECT_TRUE(again.IsEqual(&set));
}

TEST(TextOverlay, LibraryFindsSetsByName)
{
    // Paths are relative to the working directory. The set sits one folder below the library root,
    // so the library's search reaches subfolders.
    std::filesystem::create_directories("OverlaySets/Shows");
    std::ofstream("OverlaySets/Shows/Intro.FOO", std::ios::binary)
        << "CFrameOverlayOptions\r\n{\r\n\tText Overlays=Array\r\n\t{\r\n\t\tItem Count=1\r\n\t}\r\n}\r\n";
    COverlayLibrary library;
    library.SetLocation(nullptr, "OverlaySets", 0);
    ASSERT_EQ(library.GetCount(), 1u);
    // The set is found by its file name without the ".FOO" suffix.
    CFrameOverlayOptions* intro = library.GetOverlaysByName("Intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetOverlayCount(), 1u);
    // The file counts one item but gives it no block, so the count and the number of captions held
    // can differ.
    EXPECT_EQ(intro->GetOverlay(0), nullptr) << "a counted item without a block holds no caption";
    EXPECT_EQ(library.GetOverlaysByName("Missing"), nullptr);
}

TEST(TextOverlay, LibraryFallsBackToCompiledCopiesAndCreatesNewSets)
{
    // Folders from earlier runs are removed first, so the counts below see only the files made
    // here.
    std::filesystem::remove_all("OverlayCached");
    std::filesystem::remove_all("Cache/OverlayCached");
    std::filesystem::create_directories("OverlayCached");
    std::filesystem::create_directories("Cache/OverlayCached");
    // An empty ".property" file under Cache is enough for the library to list "Credits" while its
    // own folder holds no set file.
    std::ofstream("Cache/OverlayCached/Credits.property", std::ios::binary) << "";
    COverlayLibrary library;
    library.SetLocation(nullptr, "OverlayCached", 0);
    ASSERT_EQ(library.GetCount(), 1u);
    EXPECT_STREQ(library.GetItemName(0), "Credits");

    // A new set drops the suffix from its name (without case) and is saved where the library reads it.
    const int32_t at = library.CreateNew(CRefString("Outro.foo"));
    // The new set is appended after "Credits", so it gets index 1.
    ASSERT_EQ(at, 1);
    EXPECT_STREQ(library.GetItemName(1), "Outro");
    ASSERT_NE(library.GetOverlaysByIndex(1), nullptr);
    EXPECT_TRUE(std::filesystem::exists("OverlayCached/Outro.FOO"));
    // A second SetLocation rescans the folder. The file CreateNew wrote is now the only entry.
    library.SetLocation(nullptr, "OverlayCached", 0);
    ASSERT_EQ(library.GetCount(), 1u) << "once the folder holds a set file, the cache is not looked at";
    EXPECT_STREQ(library.GetItemName(0), "Outro");
    // The newly created set was saved with no captions.
    EXPECT_EQ(library.GetOverlaysByIndex(0)->GetOverlayCount(), 0u);
}
