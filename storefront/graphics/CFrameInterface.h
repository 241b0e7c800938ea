// The surface contract that every drawing call takes: queries, pixels, fills, lines and blits.
#pragma once

#include <cstdint>

#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/object/CObject.h"

class CColour;
class CPalette;
class ConverterRegistry;

// A reflective class of its own (abstract), so that frames can be created by class name and held
// in object properties. Its record getter is inline rather than declared with OM_DECLARE_CLASS.
class CFrameInterface : public CObject {
public:
    static CClassInfo* GetStaticClassInfo();
    CClassInfo* GetClassInfo() const override { return GetStaticClassInfo(); }

    CFrameInterface() { InitPropertyDefaults(); }
    // Drops the scaled copy the cache may hold for the frame.
    ~CFrameInterface() override;

    // Rectangles are in positioned coordinates and are changed in place by the clipping.
    virtual bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) = 0;
    virtual void ClearRect(const Rect& rect) = 0;
    virtual void Clear() = 0;
    virtual void Fill(CColour& colour) = 0;
    virtual void FillBytes(uint8_t value) = 0;
    virtual void FillRect(const Rect& rect, CColour& colour) = 0;
    virtual uint32_t GetBitsPerPixel() const = 0;
    virtual uint32_t GetBytesPerPixel() const = 0;
    virtual uint8_t* GetPixels() const = 0;
    virtual uint8_t* GetPlane2() const = 0;
    virtual uint8_t* GetPlane3() const = 0;
    virtual uint8_t* GetPlane4() const = 0;
    virtual uint8_t* GetPlane5() const = 0;
    virtual void GetRect(Rect& out) const = 0;
    virtual CFrameInterface* GetTargetFrame() { return this; }
    virtual uint32_t GetFormat() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual uint32_t GetPitch() const = 0;
    virtual uint32_t GetWidthShift() const = 0;
    virtual uint32_t GetHeightShift() const = 0;
    virtual int32_t GetX() const = 0;
    virtual int32_t GetY() const = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual const uint32_t* GetRowOffsets() const = 0;
    virtual const uint32_t* GetPlane2Rows() const = 0;
    virtual const uint32_t* GetPlane3Rows() const = 0;
    virtual const uint32_t* GetPlane4Rows() const = 0;
    virtual const uint32_t* GetPlane5Rows() const = 0;
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) = 0;
    // End points in the frame's positioned space, in floating point.
    virtual void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) = 0;
    virtual bool GetPixelColour(int32_t x, int32_t y, CColour& out) const = 0;
    virtual uint32_t GetPixel(int32_t x, int32_t y) const = 0;
    virtual void SetPixel(int32_t x, int32_t y, CColour& colour) = 0;
    virtual bool IsPixelOpaque(int32_t x, int32_t y) const = 0;
    virtual void ApplyTableToRect(const Rect& rect, const uint8_t* table) = 0;
    virtual CPalette* GetPalette() const { return nullptr; }
    virtual bool ReservedFlag() const { return false; }
    virtual void* ReservedA(uint32_t) { return nullptr; }
    virtual void* ReservedB(uint32_t) { return nullptr; }

    // The frame as the converters see it: first plane, run blocks (block k is plane k + 2), palette.
    PixelView GetPixelView() const;

    // Draws the whole source at (x, y) plus the source's own position.
    bool DrawFrame(const CFrameInterface* source, int32_t x, int32_t y, ConverterRegistry* registry);
    void DrawRectOutline(const Rect& rect, CColour& colour);
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour);
    void ApplyTableToRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* table);
};
