// Preview handles of the font and frame libraries: resolve one entry once and draw its preview.
#pragma once

#include <cstdint>

#include "storefront/graphics/Library/CLoadableInterface.h"

class CFont;
class CFrame;
class CObject;
class CResourceListBase;

// Null for an empty list, and for index 0 when the first entry is named "none"; otherwise the
// entry's object (a bad index selects entry 0).
CObject* ResolveLibraryItem(CResourceListBase* list, uint32_t index);

// Draws the glyph of "A" with the font's blit registry; its bounds are that glyph's rectangle.
class CFontItemCursor : public CLoadableInterface {
public:
    // The source's list must be a font library; any other list resolves nothing.
    CFontItemCursor(CItemTreeSource* source, uint32_t index);
    bool Draw(CFrameInterface& target, int32_t x, int32_t y) override;
    void Advance(float) override {}
    void GetBounds(Rect& out) override;
    CFont* GetFont() const { return m_font; }

private:
    CFont* m_font = nullptr;  // the library's entry owns it
};

// Draws the frame with "Transparent Mask", or with its own blit type when it is a stand-alone frame.
class CFrameItemCursor : public CLoadableInterface {
public:
    // The source's list must be a frame library; any other list resolves nothing.
    CFrameItemCursor(CItemTreeSource* source, uint32_t index);
    bool Draw(CFrameInterface& target, int32_t x, int32_t y) override;
    void Advance(float) override {}
    void GetBounds(Rect& out) override;
    CFrame* GetFrame() const { return m_frame; }

private:
    CFrame* m_frame = nullptr;  // the library's entry owns it
};
