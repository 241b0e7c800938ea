// The frame records of a sequence's sheet file: where each frame lies on the sheet, and the header
// record that lists them with the sequence's load options.
#pragma once

#include <cstdint>

#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CFrameInfo : public CObject {
    OM_DECLARE_CLASS(CFrameInfo)
public:
    CFrameInfo() { InitPropertyDefaults(); }
    ~CFrameInfo() override { DestroyProperties(); }

    // The rectangle on the sheet (right and bottom exclusive) and the frame's own position.
    void Set(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y);
    int32_t GetLeft() const { return m_Left; }
    int32_t GetTop() const { return m_Top; }
    int32_t GetRight() const { return m_Right; }
    int32_t GetBottom() const { return m_Bottom; }
    int32_t GetXOffset() const { return m_UpperLeftXOffset; }
    int32_t GetYOffset() const { return m_UpperLeftYOffset; }

private:
    static void DeclareProperties(CClassInfo* info);

    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Right = 0;
    int32_t m_Bottom = 0;
    int32_t m_UpperLeftXOffset = 0;
    int32_t m_UpperLeftYOffset = 0;
};

class CSequenceFrameInfoList : public CObject {
    OM_DECLARE_CLASS(CSequenceFrameInfoList)
public:
    CSequenceFrameInfoList() { InitPropertyDefaults(); }
    ~CSequenceFrameInfoList() override { DestroyProperties(); }

    uint32_t GetCount() const { return m_ChildCount; }
    // Null stands for a null frame.
    CFrameInfo* GetAt(uint32_t i) const { return i < m_ChildCount ? m_ChildList[i] : nullptr; }
    // Takes the record (null allowed); false when the list cannot grow.
    bool Append(CFrameInfo* info);

    bool GetWasRle() const { return m_WasRLE != 0; }
    void SetWasRle(bool on) { m_WasRLE = on ? 1 : 0; }
    uint32_t GetFlags() const { return static_cast<uint32_t>(m_Flags); }
    void SetFlags(uint32_t flags) { m_Flags = static_cast<int32_t>(flags); }
    int32_t GetBlitType() const { return m_BlitType; }
    void SetBlitType(int32_t index) { m_BlitType = index; }
    float GetFps() const { return m_FPS; }
    void SetFps(float fps) { m_FPS = fps; }

private:
    static void DeclareProperties(CClassInfo* info);

    // {block, count, capacity}, as the array property keeps them.
    CFrameInfo** m_ChildList = nullptr;
    uint32_t m_ChildCount = 0;
    uint32_t m_ChildCapacity = 0;
    uint8_t m_WasRLE = 0;
    int32_t m_Flags = 0;
    int32_t m_BlitType = 0;
    float m_FPS = 0.0f;
};
