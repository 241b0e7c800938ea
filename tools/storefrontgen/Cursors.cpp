// The mouse cursors as sequences: "MousePointer", "MouseText" and "MouseFinger". Each is a sheet
// file under "Cache/Resources" written by the library's sequence writer, and a file of the same name
// in "Resources" that makes it an item of the sequence list (it holds the sequence's settings).
#include <vector>

#include "Canvas.h"
#include "FrameFiles.h"
#include "LibraryData.h"
#include "Pictures.h"
#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Sequence/CSequence.h"

namespace sfgen {

namespace {

struct Cursor {
    const char* name;
    int frames;
    float framesPerSecond;
    datagen::Canvas (*draw)(int frame, int& hotX, int& hotY);
};

// The pointer glints slowly, the text beam blinks, the finger taps.
const Cursor kCursors[] = {
    {"MousePointer", 8, 8.0f, &PointerCursor},
    {"MouseText", 2, 2.0f, &TextCursor},
    {"MouseFinger", 4, 6.0f, &FingerCursor},
};

}  // namespace

void AuthorCursors(LibraryData& data)
{
    const int32_t transparentMask = BlitTypeRegistry::Instance().IndexOf("Transparent Mask");
    for (const Cursor& cursor : kCursors) {
        CSequence sequence;
        // Frames keep the hot spots they are drawn with: no centring, cropping or dither on load.
        sequence.SetLoadFlags(CSequence::kLossLess);
        sequence.SetBlitTypeIndex(transparentMask);
        sequence.SetFramesPerSecond(cursor.framesPerSecond);
        for (int i = 0; i < cursor.frames; ++i) {
            int hotX = 0, hotY = 0;
            const datagen::Canvas picture = cursor.draw(i, hotX, hotY);
            std::vector<uint8_t> bgra;
            picture.toBgra(bgra);
            CFrame* frame = MakeFrame32(bgra, static_cast<uint32_t>(picture.width()), static_cast<uint32_t>(picture.height()));
            if (frame == nullptr) {
                data.fail(std::string("empty cursor frame of ") + cursor.name);
                return;
            }
            frame->SetPosition(-hotX, -hotY);
            sequence.AddFrame(frame, false, false);
        }
        // The list's working folder is the library folder, so the sheet lands in Cache/Resources.
        if (!sequence.SaveSheetFile("Resources", cursor.name, false, 100, true)) {
            data.fail(std::string("cannot write the sequence sheet of ") + cursor.name);
            return;
        }
        std::string text;
        sequence.RenderText(text, 0);
        data.bytes(std::string("Resources/") + cursor.name, text);
    }
}

}  // namespace sfgen
