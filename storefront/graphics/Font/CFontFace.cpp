// FreeType faces over CFileBuf streams, one shared library handle, glyphs rendered into frames.
#include "storefront/graphics/Font/CFontFace.h"

#include <cstdio>
#include <cstring>
#include <new>

#include FT_GLYPH_H

#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/GraphicsFatal.h"

namespace {

// The largest glyph side in pixels a face renders: far above the 64 points a form may ask for.
constexpr int32_t kMaxGlyphSide = 1024;

// The library handle is created by the first Open and freed by the Close that brings s_faceCount
// to zero.
FT_Library s_library = nullptr;
// Raised in Open and lowered in Close.
uint32_t s_faceCount = 0;

void FontFatal(const char* what, int error)
{
    char text[1024];
    // The message is cut to fit the 1024-byte buffer.
    std::snprintf(text, sizeof text, "%s\n  error = 0x%04x\n", what, static_cast<unsigned>(error));
    GraphicsFatal("FATAL ERROR", text, 1);
}

unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    // A zero count is FreeType's seek request. Answering 0 reports success, and no seek is needed
    // because every read seeks to its own offset.
    if (count == 0)
        return 0;
    auto* file = static_cast<CFileBuf*>(stream->descriptor.pointer);
    // A failed seek answers 0 bytes, which FreeType sees as a short read.
    if (file == nullptr || !file->Seek(static_cast<uint32_t>(offset)))
        return 0;
    return file->Read(buffer, static_cast<uint32_t>(count));
}

// FreeType may close the stream and the face's owner closes it again: closing twice is harmless.
void CloseStream(FT_Stream stream)
{
    auto* file = static_cast<CFileBuf*>(stream->descriptor.pointer);
    if (file != nullptr)
        file->Close();
}

}  // namespace

uint32_t CFontFace::GetOpenFaceCount() { return s_faceCount; }
bool CFontFace::HasLibrary() { return s_library != nullptr; }

CFontFace::~CFontFace() { Close(); }

bool CFontFace::Open(const char* path, float pointSize)
{
    // Closing first lets a face be reopened with another file or size.
    Close();
    if (s_library == nullptr) {
        FT_Error error = FT_Init_FreeType(&s_library);
        if (error != 0) {
            s_library = nullptr;
            FontFatal("Could not initialize FreeType library", error);
            return false;
        }
    }
    m_file = new (std::nothrow) CFileBuf;
    // FreeType reads the file only through m_stream, so the file, the stream and the open
    // arguments must outlive m_face; all three are members and are freed in Close.
    bool opened = m_file != nullptr && m_file->Open(path, kFileRead | kFileOwnHandle | kFilePackFile);
    if (opened) {
        std::memset(&m_stream, 0, sizeof m_stream);
        // The descriptor points back at the file for ReadStream and CloseStream.
        m_stream.size = static_cast<unsigned long>(m_file->GetSize());
        m_stream.descriptor.pointer = m_file;
        m_stream.read = ReadStream;
        m_stream.close = CloseStream;
        std::memset(&m_args, 0, sizeof m_args);
        m_args.flags = FT_OPEN_STREAM;
        m_args.stream = &m_stream;
        opened = FT_Open_Face(s_library, &m_args, 0, &m_face) == 0;
    }
    // Counted before the result is checked, so the Close on the failure path lowers the count
    // again.
    ++s_faceCount;
    if (!opened) {
        // m_face is cleared before Close so that FT_Done_Face never sees what a failed
        // FT_Open_Face left there.
        m_face = nullptr;
        Close();
        char what[768];
        std::snprintf(what, sizeof what, "%s is not a font file or could not be opened", path != nullptr ? path : "");
        FontFatal(what, 0);
        return false;
    }
    // The Unicode map is chosen once here; a face without one keeps its first map.
    if (FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0 && m_face->num_charmaps > 0)
        (void)FT_Set_Charmap(m_face, m_face->charmaps[0]);
    m_pointSize = pointSize;
    // 26.6 fixed point: 12 points becomes 768. At 72 dpi one point is one pixel, so the em is 12
    // pixels.
    FT_F26Dot6 size = static_cast<FT_F26Dot6>(pointSize * 64.0f);
    (void)FT_Set_Char_Size(m_face, size, size, 72, 72);
    // Zero until the first MakeGlyphFrame records the ascent.
    m_pixelHeight = 0;
    return true;
}

void CFontFace::Close()
{
    // An already closed face returns here, which keeps the face count from being lowered twice.
    if (m_file == nullptr && m_face == nullptr)
        return;
    if (m_face != nullptr) {
        // The face is released before its file is deleted and before the library is freed, since
        // FreeType may still close the stream while doing so.
        FT_Done_Face(m_face);
        m_face = nullptr;
    }
    // The last face to close frees the library; the next Open creates it again.
    if (s_faceCount != 0 && --s_faceCount == 0 && s_library != nullptr) {
        FT_Done_FreeType(s_library);
        s_library = nullptr;
    }
    if (m_file != nullptr) {
        m_file->Close();
        delete m_file;
        m_file = nullptr;
    }
}

bool CFontFace::RenderChar(CFrame& frame, uint32_t code, const CColour& colour)
{
    if (m_face == nullptr)
        return false;
    // Only the low 16 bits of the code are looked up: 0x1F600 is looked up as 0xF600.
    FT_UInt index = FT_Get_Char_Index(m_face, code & 0xFFFF);
    // Embedded bitmaps are ignored, so the glyph loads as an outline and the box check below
    // measures that outline.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(m_face->glyph, &glyph) != 0 || glyph == nullptr)
        return false;
    FT_BBox box;
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
    // A damaged face can outline a glyph far larger than any size a form asks for: rendering and
    // copying it would hold the frame for seconds.
    if (static_cast<int64_t>(box.xMax) - box.xMin > kMaxGlyphSide ||
        static_cast<int64_t>(box.yMax) - box.yMin > kMaxGlyphSide) {
        FT_Done_Glyph(glyph);
        return false;
    }
    // With destroy set to 1, the outline glyph is replaced by a bitmap glyph. On failure the glyph
    // stays valid and is released here.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    // The advance is in 26.6 fixed point; shifting by 6 gives whole pixels.
    int32_t advance = static_cast<int32_t>(m_face->glyph->advance.x >> 6);
    bool ok = MakeGlyphFrame(frame, reinterpret_cast<FT_BitmapGlyph>(glyph), advance, colour);
    FT_Done_Glyph(glyph);
    return ok;
}

bool CFontFace::MakeGlyphFrame(CFrame& frame, const FT_BitmapGlyph glyph, int32_t advance, const CColour& colour)
{
    int32_t ascent = static_cast<int32_t>(m_face->size->metrics.ascender >> 6);
    // FreeType's descender is negative, so descent comes out positive.
    int32_t descent = static_cast<int32_t>(-(m_face->size->metrics.descender >> 6));
    if (m_pixelHeight == 0)
        m_pixelHeight = ascent;
    const FT_Bitmap& bitmap = glyph->bitmap;
    // Only 8-bit grey coverage is converted.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    // The face's own metrics size the frame too, and a damaged face can claim any.
    if (ascent < -kMaxGlyphSide || ascent > kMaxGlyphSide || descent < -kMaxGlyphSide || descent > kMaxGlyphSide ||
        advance > kMaxGlyphSide || bitmap.width > static_cast<unsigned>(kMaxGlyphSide) ||
        bitmap.rows > static_cast<unsigned>(kMaxGlyphSide))
        return false;
    uint32_t bw = bitmap.width, bh = bitmap.rows;
    CFrame ink;
    // Blank glyphs such as a space have an empty bitmap. They still get a frame as wide as their
    // advance.
    if (bw != 0 && bh != 0) {
        ink.Create(bw, bh, 32);
        if (ink.GetPixels() == nullptr)
            return false;
        for (uint32_t y = 0; y < bh; ++y) {
            // Rows are stepped by pitch, which can be larger than the width.
            const uint8_t* grey = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* out = ink.GetPixels() + static_cast<size_t>(y) * bw * 4;
            for (uint32_t x = 0; x < bw; ++x) {
                // Pixels are stored blue, green, red, alpha, and the grey coverage becomes the
                // alpha.
                out[x * 4] = colour.Blue();
                out[x * 4 + 1] = colour.Green();
                out[x * 4 + 2] = colour.Red();
                out[x * 4 + 3] = grey[x];
            }
        }
    }
    int32_t width = static_cast<int32_t>(bw);
    if (advance > width)
        width = advance;
    if (width < 1)
        width = 1;
    // Worked example: ascent 10, descent 3, a 6x8 bitmap and advance 7 give a 7x13 frame.
    int32_t height = ascent + descent > static_cast<int32_t>(bh) ? ascent + descent : static_cast<int32_t>(bh);
    if (height < 1)
        height = 1;
    frame.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 32);
    if (frame.GetPixels() == nullptr)
        return false;
    // The ink is copied, not blended: the glyph frame starts transparent and keeps the grey as alpha.
    int32_t left = glyph->left, top = ascent - glyph->top;
    for (uint32_t y = 0; y < bh; ++y) {
        int32_t ty = top + static_cast<int32_t>(y);
        // Ink that falls outside the frame, for example from a negative left bearing, is clipped.
        if (ty < 0 || ty >= height)
            continue;
        for (uint32_t x = 0; x < bw; ++x) {
            int32_t tx = left + static_cast<int32_t>(x);
            if (tx >= 0 && tx < width)
                std::memcpy(frame.GetPixels() + (static_cast<size_t>(ty) * width + tx) * 4,
                            ink.GetPixels() + (static_cast<size_t>(y) * bw + x) * 4, 4);
        }
    }
    // With descent 3 the frame's y position is -2.
    frame.SetPosition(0, 1 - descent);
    return true;
}
