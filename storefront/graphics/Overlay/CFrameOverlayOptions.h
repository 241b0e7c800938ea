// Text-overlay sets: captions laid over a slideshow frame, each with its text, font, hot spot,
// wrapping width, line spacing and justification. Only their data and file form live here.
#pragma once

#include <cstdint>

#include "storefront/object/CObject.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/ClassDeclare.h"

class CStaticNameList;

class CFrameOverlayTextOverlay : public CObject {
    OM_DECLARE_CLASS(CFrameOverlayTextOverlay)
public:
    CFrameOverlayTextOverlay() { InitPropertyDefaults(); }
    ~CFrameOverlayTextOverlay() override { DestroyProperties(); }

    const CRefString& GetText() const { return m_TextString.m_Text; }
    int32_t GetFontIndex() const { return m_TextFont; }
    int32_t GetHotSpotX() const { return m_TextBoundsLeft[0]; }
    int32_t GetHotSpotY() const { return m_TextBoundsLeft[1]; }
    int32_t GetWrappingWidth() const { return m_TextBoundsWidth; }
    int32_t GetLineSpacing() const { return m_PixelsBetweenLines; }
    // 0 left, 1 centre, 2 right, as the font's drawing takes them.
    int32_t GetJustification() const { return m_Justification; }

private:
    static void DeclareProperties(CClassInfo* info);

    CStringPair m_TextString;
    int32_t m_TextFont = 0;
    int32_t m_TextBoundsLeft[2] = {0, 0};
    int32_t m_TextBoundsWidth = 350;
    int32_t m_PixelsBetweenLines = 2;
    int32_t m_Justification = 0;
};

class CFrameOverlayOptions : public CObject {
    OM_DECLARE_CLASS(CFrameOverlayOptions)
public:
    CFrameOverlayOptions() { InitPropertyDefaults(); }
    ~CFrameOverlayOptions() override { DestroyProperties(); }

    int32_t GetFontIndex() const { return m_TextFont; }
    uint32_t GetOverlayCount() const { return m_OverlayCount; }
    CFrameOverlayTextOverlay* GetOverlay(uint32_t i) const { return i < m_OverlayCount ? m_ListOfTextOverlays[i] : nullptr; }

private:
    static void DeclareProperties(CClassInfo* info);

    int32_t m_TextFont = 0;
    // {block, count, capacity}, as the array property keeps them.
    CFrameOverlayTextOverlay** m_ListOfTextOverlays = nullptr;
    uint32_t m_OverlayCount = 0;
    uint32_t m_OverlayCapacity = 0;
};

// "Justify Left", "Justify Center", "Justify Right" with the values 0, 1 and 2.
CStaticNameList& GetJustificationList();
