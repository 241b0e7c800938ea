// The surface that owns its pixels: plain rows or run-length planes in one of four pixel formats.
#pragma once

#include <cstdint>
#include <memory>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/graphics/CPaletteHolder.h"
#include "storefront/object/ClassDeclare.h"

class CFileBuf;
class CPalette;
class LoadFilterChain;

// One run-length plane handed to a frame: the block (its first u32 is the block's size in bytes),
// the block's length as the caller knows it, and one byte offset per row.
struct RunLengthPlane {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    const uint32_t* rows = nullptr;
};

class CFrame : public CFrameInterface {
    OM_DECLARE_CLASS(CFrame)
public:
    CFrame() { InitPropertyDefaults(); }
    ~CFrame() override;
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // Surface contract.
    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override;
    void ClearRect(const Rect& rect) override;
    void Clear() override;
    void Fill(CColour& colour) override;
    void FillBytes(uint8_t value) override;
    void FillRect(const Rect& rect, CColour& colour) override;
    using CFrameInterface::FillRect;
    uint32_t GetBitsPerPixel() const override;
    uint32_t GetBytesPerPixel() const override;
    uint8_t* GetPixels() const final { return m_pixels; }
    uint8_t* GetPlane2() const final { return m_planes[0]; }
    uint8_t* GetPlane3() const final { return m_planes[1]; }
    uint8_t* GetPlane4() const final { return m_planes[2]; }
    uint8_t* GetPlane5() const final { return m_planes[3]; }
    void GetRect(Rect& out) const override;
    uint32_t GetFormat() const final { return m_format; }
    uint32_t GetHeight() const final { return m_height; }
    uint32_t GetPitch() const final { return m_rowOffsets != nullptr ? m_rowOffsets[1] : 0; }
    uint32_t GetWidthShift() const override { return m_widthShift; }
    uint32_t GetHeightShift() const override { return m_heightShift; }
    int32_t GetX() const override { return m_x; }
    int32_t GetY() const override { return m_y; }
    uint32_t GetWidth() const final { return m_width; }
    const uint32_t* GetRowOffsets() const final { return m_rowOffsets; }
    const uint32_t* GetPlane2Rows() const final { return m_planeRows[0]; }
    const uint32_t* GetPlane3Rows() const final { return m_planeRows[1]; }
    const uint32_t* GetPlane4Rows() const final { return m_planeRows[2]; }
    const uint32_t* GetPlane5Rows() const final { return m_planeRows[3]; }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override;
    // Through the blitters' line routine, clipped to the frame's own pixels; plain rows at 8, 16 and
    // 24 bits only (run-length and 32-bit frames draw nothing).
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override;
    bool GetPixelColour(int32_t x, int32_t y, CColour& out) const override;
    uint32_t GetPixel(int32_t x, int32_t y) const override;
    void SetPixel(int32_t x, int32_t y, CColour& colour) override;
    bool IsPixelOpaque(int32_t x, int32_t y) const override;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override;
    using CFrameInterface::ApplyTableToRect;
    // The palette of the holder in the frame's "Palette" dynamic value.
    CPalette* GetPalette() const final;

    // Runs the registry's routine for (source, this) on rectangles already clipped and local.
    virtual void BlitConverted(const CFrameInterface* source, const Rect& sourceRect, const Rect& destRect,
                               ConverterRegistry* registry);
    virtual uint32_t ReservedC(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

    void Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    uint32_t Allocate(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    void SetBitsPerPixel(uint32_t bits);
    void SetGeometry(uint32_t pitch, bool rebuild);
    void FreePixels();
    void SetPosition(int32_t x, int32_t y);
    void MoveBy(int32_t dx, int32_t dy);

    // Makes this a run-length frame from copies of the given planes (plane 1 first). Every row is
    // checked first: codes must stay inside their plane, runs must hold 1 to 63 pixels and the row's
    // pixels must add up to the width exactly. False, with the frame left empty, when any check fails.
    bool SetRunLengthPlanes(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t runLengthFlag,
                            const RunLengthPlane planes[5]);
    // The checks of SetRunLengthPlanes alone.
    static bool RunLengthPlanesValid(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t runLengthFlag,
                                     const RunLengthPlane planes[5]);
    // Takes planes 1 to 5 and their row tables (null where absent) as they stand, with the format
    // word given; with PixelFormat::kBorrowed in it they point into a file image and are never freed.
    // The caller vouches for the codes: only the library's own encoder and frame-file reader use it.
    void AdoptPlanes(uint32_t width, uint32_t height, uint32_t format, uint8_t* const planes[5],
                     uint32_t* const rows[5]);
    // Takes a runtime-heap block of plain rows (pitch = width) at the given depth.
    void AdoptPixels(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    // Plane 1 to 5's row table for in-place rewriting; null when absent.
    uint32_t* GetMutablePlaneRows(int plane) const;
    // Only the depth bits change; the pixels are left as they are (callers convert them first).
    void SetFormatWord(uint32_t format)
    {
        m_format = format;
        ForgetDecodedRuns();
    }
    // A two-plane 16-bit frame's runs, decoded on the first call after its planes or format were set,
    // so whole-row copies walk no codes; null for other frames. Frames are drawn from one thread.
    const RunLengthCopy::DecodedRuns16* GetDecodedRuns() const;

    // Loading and saving: TGA files, compiled frame files and frame sheets.
    virtual bool LoadTga(const char* path, LoadFilterChain* filterChain, const CPalette* palette, uint32_t openFlags);
    virtual bool LoadByName(const char* folder, const char* name, LoadFilterChain* filterChain, bool inCache,
                            uint32_t openFlags);
    bool SaveTga(const char* path, uint32_t flags);
    [[nodiscard]] bool ReadFrameFile(CFileBuf& file);
    [[nodiscard]] bool WriteFrameFile(CFileBuf& file) const;
    [[nodiscard]] bool ReadFrameSheet(CFileBuf& file);
    [[nodiscard]] bool WriteFrameSheet(CFileBuf& file, int32_t quality, bool lossless) const;
    // The size in bytes of plane 1 to 5 as a compiled file records it (0 when absent).
    uint32_t GetPlaneSize(int plane) const;

    // Plane 5 of a plain 16-bit frame: one alpha byte per pixel, row offsets as plane 1.
    bool SetAlphaPlane(const uint8_t* alphas);

    // The object model's copy stays reachable beside the pixel copies below.
    using CObject::CopyFrom;
    // The class size plus the bytes of the pixels (or of the run-length planes and their row tables).
    uint32_t GetObjectSize() const override;

    void CopyFrame(const CFrameInterface& source);
    void CopyFrom(const CFrameInterface& source, const Rect& rect);
    void GetOpaqueBounds(Rect& out) const;
    bool HasAnyPixel() const;

    // Attaches (creating when missing) the frame's palette holder and copies the palette into it.
    void SetPalette(const CPalette& palette);
    // Deletes the holder from the dynamic value.
    void RemovePalette();
    // The frame's "Palette" property (a tree property of the class, so every derived frame has it).
    static const CPaletteHolderProperty* GetPaletteProperty();

private:
    static void DeclareProperties(CClassInfo* info);
    // GetPixelView's record read straight from the members (the getters it calls are final here), and
    // the frame's decoded runs when asked: a draw builds two views, so they cost no virtual calls.
    PixelView FrameView(bool withDecodedRuns) const;
    // Every change of planes or format drops the decoded runs.
    void ForgetDecodedRuns();
    bool IsRunLength() const;
    // Plain rows with a depth: the only frames the pixel writers touch.
    bool IsPlain() const;
    uint8_t* PixelAt(uint32_t lx, uint32_t ly) const;
    // A positioned coordinate made local; wraps (never overflows), so far-off points fail the range test.
    static uint32_t LocalOf(int32_t v, int16_t origin)
    {
        return static_cast<uint32_t>(v) - static_cast<uint32_t>(static_cast<int32_t>(origin));
    }

    int16_t m_x = 0;
    int16_t m_y = 0;
    uint8_t* m_pixels = nullptr;
    uint8_t m_widthShift = 0;
    uint8_t m_heightShift = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint32_t* m_rowOffsets = nullptr;
    uint8_t* m_planes[4] = {};        // planes 2 to 5
    uint32_t* m_planeRows[4] = {};
    uint32_t m_format = 0;
    // Deleted where the type is complete, so this header needs only its name.
    struct DecodedRunsDelete {
        void operator()(RunLengthCopy::DecodedRuns16* runs) const;
    };
    mutable std::unique_ptr<RunLengthCopy::DecodedRuns16, DecodedRunsDelete> m_decodedRuns;
    mutable bool m_runsDecoded = false;
};

// max(rows, 2) entries, entry i = i x pitch; malloc'ed.
uint32_t* AllocRowTable(uint32_t pitch, uint32_t rows);

// Creates the frame described by folder/name.txt when that object file exists, else an instance
// of the class (CFrame when none), and loads its picture by name; null when the load fails.
CFrame* LoadFrameObject(const char* folder, const char* name, LoadFilterChain* filterChain, bool inCache,
                        uint32_t openFlags, CClassInfo* classInfo);

uint32_t GetDisplayBitDepth();
void SetDisplayBitDepth(uint32_t bits);
