// Drawing helpers every surface shares, written on its virtual operations.
#include "storefront/graphics/CFrameInterface.h"

#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/object/ClassDeclare.h"

// The record part of OM_IMPLEMENT_ABSTRACT_CLASS; GetClassInfo is inline in the header.
CClassInfo* CFrameInterface::GetStaticClassInfo()
{
    // The record is built on the first call only; every later call returns the same pointer.
    static CClassInfo* s_record = nullptr;
    if (!s_record)
        CClassInfo::Build(&s_record, "CFrameInterface", 2.0f, CObject::GetStaticClassInfo(),
                          static_cast<uint32_t>(sizeof(CFrameInterface)), true, nullptr, nullptr, nullptr);
    return s_record;
}

CFrameInterface::~CFrameInterface()
{
    // The scaled copy is dropped first, then the frame's properties.
    ForgetScaledFrame(this);
    DestroyProperties();
}

// Registers the record getter during static initialisation, so the class can be found by name.
static CClassRegistrar s_registrarCFrameInterface(&CFrameInterface::GetStaticClassInfo);

PixelView CFrameInterface::GetPixelView() const
{
    PixelView view(GetPixels(), GetRowOffsets(), GetPitch(), GetFormat(), GetPalette());
    view.SetSize(GetWidth(), GetHeight());
    view.SetRunBlock(0, GetPlane2(), GetPlane2Rows());
    view.SetRunBlock(1, GetPlane3(), GetPlane3Rows());
    view.SetRunBlock(2, GetPlane4(), GetPlane4Rows());
    view.SetRunBlock(3, GetPlane5(), GetPlane5Rows());
    return view;
}

// With the source at (5, 5) and size 10 × 10, DrawFrame(source, 20, 0) fills (25, 5) to (35, 15).
bool CFrameInterface::DrawFrame(const CFrameInterface* source, int32_t x, int32_t y, ConverterRegistry* registry)
{
    Rect sourceRect;
    source->GetRect(sourceRect);
    Rect destRect = sourceRect;
    destRect.Offset(x, y);
    // Blit may change both rectangles in place while clipping.
    return Blit(source, sourceRect, destRect, registry);
}

void CFrameInterface::DrawRectOutline(const Rect& r, CColour& colour)
{
    // Rect ends are exclusive, so the lines run to x2 - 1 and y2 - 1; each corner is drawn twice.
    DrawLine(r.x1, r.y1, r.x2 - 1, r.y1, colour);
    DrawLine(r.x1, r.y2 - 1, r.x2 - 1, r.y2 - 1, colour);
    DrawLine(r.x1, r.y1, r.x1, r.y2 - 1, colour);
    DrawLine(r.x2 - 1, r.y1, r.x2 - 1, r.y2 - 1, colour);
}

void CFrameInterface::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    FillRect(Rect{x1, y1, x2, y2}, colour);
}

void CFrameInterface::ApplyTableToRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* table)
{
    // Rectangles with x1 > x2 or y1 > y2 are ignored; equal edges still pass, as an empty rect.
    if (x1 <= x2 && y1 <= y2)
        ApplyTableToRect(Rect{x1, y1, x2, y2}, table);
}
