// An animation: an ordered array of owned frames with a frame rate, a blit type, drawing offsets and
// load options, kept on disk as a sheet file and a compiled file per display depth.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/blit/Rect.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CFileBuf;
class CFrame;
class CFrameInterface;
class ConverterRegistry;
class LoadFilterChain;

class CSequence : public CObject {
    OM_DECLARE_CLASS(CSequence)
public:
    // Bits of the load flags ("Load/..." and "Image/Loss Less").
    enum : uint32_t {
        kCentreHotSpot = 1,
        kBlendedWithBlack = 2,
        kCropColour0 = 4,
        kUse8BitAlpha = 8,
        kDoDither = 16,
        kLossLess = 32,
    };

    CSequence();
    ~CSequence() override;

    // Object model.
    void ReadCustomProperties(const CRefString& name, const CRefString& value, CObjectFileStream& stream) override;
    void WriteCustomBinary(CObjectFileStream& stream) override;
    bool ReadCustomBinary(CObjectFileStream& stream) override;
    void ResetToDefaults() override;
    uint32_t GetObjectSize() const override;

    // Reads the compiled file of the display depth; false (and no frames) when it does not read.
    virtual bool LoadCompiled(const char* folder, const char* name);
    // Moves every frame's position by (-dx, -dy).
    virtual void OffsetFrames(int32_t dx, int32_t dy);
    // Null when i is not below the frame count.
    virtual CFrame* GetFrame(uint32_t i) const;
    // The frame of the looping animation at the current tick; null without frames.
    virtual CFrame* GetFrameByTime() const;
    // The frame at the whole part of count x t, at most the last one.
    virtual CFrame* GetFrameAtFraction(float t) const;
    virtual uint32_t GetFrameCount() const { return m_FrameCount; }
    virtual float GetFramesPerSecond() const { return m_FramesPerSecond; }
    // Left, top, right, bottom: the union of the frame rectangles.
    virtual void GetBounds(Rect& out) const;
    virtual void CalculateBounds();
    // Applies the x and y offsets to the frames, then recalculates the bounds.
    virtual void ApplyOffsets();
    // Rebuilds the frames from the sheet file and writes the compiled file of the display depth when
    // it is missing; false when the sheet file did not read.
    virtual bool BuildFromSheetFile(const char* folder, const char* name);
    // Writes the frame records and, when any frame has pixels, one 32-bit sheet holding every frame.
    virtual bool SaveSheetFile(const char* folder, const char* name, bool wasRle, int32_t quality, bool lossless);

    // The frame at a given millisecond tick (the clock-free form of GetFrameByTime).
    CFrame* GetFrameAtTick(uint32_t tickMs) const;
    // The registry of the sequence's blit type ("Normal" when the type has none).
    ConverterRegistry* GetBlitRegistry() const;
    // Appends a frame (null allowed; the sequence takes it). Centring runs the hot-spot filter,
    // cropping the crop-to-opaque filter, in that order.
    void AddFrame(CFrame* frame, bool crop, bool centre);
    // Loads the frames of folder/name: the compiled file when its time is the sheet file's, else the
    // sheet file, which then rewrites the compiled file. The chain decides the depth (the display
    // depth without one). True when the sequence has its frames.
    bool LoadByName(const char* folder, const char* name, LoadFilterChain* chain);
    // Called by the sequence list once a sequence object was read from the text file at textPath:
    // the folder holding that file names the sequence (its name without its first character) and
    // its parent is the folder loaded from.
    void LoadFromObjectFileFolder(const char* textPath);
    void FreeFrames();

    uint32_t GetLoadFlags() const { return m_LoadFlags; }
    void SetLoadFlags(uint32_t flags) { m_LoadFlags = flags; }
    int32_t GetBlitTypeIndex() const { return m_BlitType; }
    void SetBlitTypeIndex(int32_t index) { m_BlitType = index; }
    void SetFramesPerSecond(float fps) { m_FramesPerSecond = fps; }
    int32_t GetXOffset() const { return m_XOffset; }
    int32_t GetYOffset() const { return m_YOffset; }
    void SetXOffset(int32_t x);
    void SetYOffset(int32_t y);
    int32_t GetQuality() const { return m_Quality; }

    // The word that names sequence files among the library's file kinds.
    static const char* GetSequenceFileKind() { return "SEQUENCE"; }

    // Reads one compiled file; false, and no frames, when it does not read.
    bool LoadCompiledFile(const char* path);
    // Reads one sheet file, converting the frames to the given depth; false (and no frames) when its
    // records do not read. A sheet that does not read leaves null frames in the recorded number.
    bool ReadSheetFile(const char* path, uint32_t depth);
    // The sheet form at the file's position: the compressed frame records, then the sheet frame.
    bool ReadSheetFrom(CFileBuf& file, uint32_t depth);
    bool WriteSheetTo(CFileBuf& out, bool wasRle, int32_t quality, bool lossless) const;

    // Writes the binary object form to path through a temporary twin; false, and nothing written,
    // when any part of it could not be made.
    bool WriteCompiledFile(const char* path) const;
    // The same for a file of the picture cache, written on a worker and stamped with `time` once
    // whole, so the frame that compiled the sequence does not wait for the disk; anywhere else
    // written here and stamped. False when its bytes could not be made or the write failed here.
    bool WriteCompiledFileBehind(const char* path, uint64_t time) const;

private:
    static void DeclareProperties(CClassInfo* info);

    std::vector<CFrame*> m_Frames;  // owned; an entry may be null
    int32_t m_Bounds[4] = {99999, 999999, -999999, -999999};
    uint32_t m_LoadFlags = kCentreHotSpot;
    int32_t m_BlitType = -1;
    float m_FramesPerSecond = 15.0f;
    uint32_t m_FrameCount = 0;
    int32_t m_XOffset = 0;
    int32_t m_YOffset = 0;
    int32_t m_Quality = 65;
    uint8_t* m_FileBlock = nullptr;  // the compiled file's image that frames may borrow planes from
    uint8_t m_ResetGuard = 0;
};
