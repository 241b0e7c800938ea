// One FreeType face read through the library's file object, rendering one character at a time.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

class CColour;
class CFileBuf;
class CFrame;

class CFontFace {
public:
    CFontFace() = default;
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    // Opens the face or reports the fatal error (then answers false when the report returns).
    bool Open(const char* path, float pointSize);
    void Close();
    // A 32-bit glyph frame in the colour, its y position 1 - descent; false (frame untouched) when
    // the glyph cannot be had.
    bool RenderChar(CFrame& frame, uint32_t code, const CColour& colour);
    int32_t GetHeight() const { return m_pixelHeight; }
    bool IsOpen() const { return m_face != nullptr; }

    // Faces open now, and whether the shared library handle exists (tests).
    static uint32_t GetOpenFaceCount();
    static bool HasLibrary();

private:
    bool MakeGlyphFrame(CFrame& frame, const FT_BitmapGlyph glyph, int32_t advance, const CColour& colour);

    FT_Face m_face = nullptr;
    float m_pointSize = 0.0f;
    int32_t m_pixelHeight = 0;
    CFileBuf* m_file = nullptr;
    FT_StreamRec m_stream{};
    FT_Open_Args m_args{};
};
