// Frame lifecycle: allocation, geometry, run-length planes, blits, copies and the palette.
#include "storefront/graphics/CFrame.h"

#include <cstdlib>
#include <cstring>

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/RunLengthCopy.h"
#include "storefront/blit/CPalette.h"

namespace {

uint32_t g_displayBitDepth = 0;

// Floor of log2: 640 gives 9 (512 <= 640 < 1024); 0 and 1 both give 0.
uint8_t FloorLog2(uint32_t v)
{
    uint8_t shift = 0;
    while (v > 1) {
        v >>= 1;
        ++shift;
    }
    return shift;
}

// memcpy reads the word at any alignment, in host byte order.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A code row holds at least one code; a coverage row may be empty, and then may start at the end.
bool PlaneHeaderOk(const RunLengthPlane& plane, uint32_t height, bool emptyRowsAllowed = false)
{
    // The block's own leading size word must match the length the caller gave. Every row offset
    // must lie past that word and inside the block. An offset equal to the size is accepted only
    // when empty rows are allowed.
    if (plane.bytes == nullptr || plane.rows == nullptr || plane.size < 4 || ReadU32(plane.bytes) != plane.size)
        return false;
    for (uint32_t y = 0; y < height; ++y)
        if (plane.rows[y] < 4 || plane.rows[y] > plane.size || (plane.rows[y] == plane.size && !emptyRowsAllowed))
            return false;
    return true;
}

// Walks every row's codes; coverageNeeded (when given) receives per row the number of coverage bytes
// the codes call for (one per literal pixel and one per repeat run).
bool CodeRowsOk(const RunLengthPlane& plane, uint32_t width, uint32_t height, uint32_t valueBytes,
                uint32_t* coverageNeeded)
{
    // A code with the high bit skips c & 127 pixels and carries no value. Otherwise n = c & 63
    // pixels follow: literal (0x40 set) with n values, or a repeat with one value. For example,
    // width 10 at 16 bits with codes 0x83, 0x45 + 10 bytes, 0x02 + 2 bytes gives a count of 3 + 5
    // + 2 = 10 and a coverage of 5 + 1 = 6.
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t pos = plane.rows[y];
        uint32_t count = 0;
        uint32_t coverage = 0;
        while (count < width) {
            // After this test pos is at most size once incremented, so the subtraction below
            // cannot wrap.
            if (pos >= plane.size)
                return false;
            uint32_t c = plane.bytes[pos++];
            if (c & 0x80) {
                count += c & 127;
                if (count > width)
                    return false;
                continue;
            }
            uint32_t n = c & 63;
            bool literal = (c & 0x40) != 0;
            uint32_t bytes = literal ? n * valueBytes : valueBytes;
            if (n == 0 || count + n > width || plane.size - pos < bytes)
                return false;
            pos += bytes;
            count += n;
            coverage += literal ? n : 1;
        }
        if (coverageNeeded != nullptr)
            coverageNeeded[y] = coverage;
    }
    return true;
}

// Needs PlaneHeaderOk on the same plane first: it keeps each row offset at or below the size, so
// the subtraction cannot wrap.
bool CoverageRowsOk(const RunLengthPlane& plane, uint32_t height, const uint32_t* needed)
{
    for (uint32_t y = 0; y < height; ++y)
        if (plane.size - plane.rows[y] < needed[y])
            return false;
    return true;
}

// On failure, whatever was allocated stays in the out references for the caller's FreePixels to
// release. The row table is padded to two entries, like AllocRowTable, so GetPitch can read entry
// 1.
bool CopyPlane(const RunLengthPlane& plane, uint32_t height, uint8_t*& bytes, uint32_t*& rows)
{
    bytes = static_cast<uint8_t*>(std::malloc(plane.size));
    rows = static_cast<uint32_t*>(std::calloc(height < 2 ? 2 : height, 4));
    if (bytes == nullptr || rows == nullptr)
        return false;
    std::memcpy(bytes, plane.bytes, plane.size);
    std::memcpy(rows, plane.rows, static_cast<size_t>(height) * 4);
    return true;
}

} // namespace

// Two entries at least, so GetPitch's read of entry 1 is in bounds for a one-row frame. Pitch 320
// with 3 rows gives 0, 320 and 640.
uint32_t* AllocRowTable(uint32_t pitch, uint32_t rows)
{
    uint32_t count = rows < 2 ? 2 : rows;
    auto* table = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(count) * 4));
    if (table == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        table[i] = i * pitch;
    return table;
}

// Zero means never set, and reads as 8 bits.
uint32_t GetDisplayBitDepth() { return g_displayBitDepth != 0 ? g_displayBitDepth : 8; }
void SetDisplayBitDepth(uint32_t bits) { g_displayBitDepth = bits; }

namespace {

CPaletteHolderProperty* g_paletteProperty = nullptr;

} // namespace

OM_IMPLEMENT_CLASS(CFrame, CFrameInterface, 2.0f, &CFrame::DeclareProperties)

void CFrame::DeclareProperties(CClassInfo* info)
{
    // A tree property, kept only as a dynamic value: it adds no field and no version step, and the
    // registry's global tree list owns it.
    auto* palette = new CPaletteHolderProperty("Palette");
    GetClassRegistry().GetGlobalTreeProperties().Add(palette, 0);
    AddPropertyToClassTree(info, palette, nullptr);
    // Kept for GetPaletteProperty, which every palette call goes through.
    g_paletteProperty = palette;
}

const CPaletteHolderProperty* CFrame::GetPaletteProperty()
{
    // Makes sure the class info exists, so the pointer set by DeclareProperties is read after
    // registration.
    GetStaticClassInfo();
    return g_paletteProperty;
}

// The palette holder goes first, then the pixel blocks, then the object's properties.
CFrame::~CFrame()
{
    RemovePalette();
    FreePixels();
    DestroyProperties();
}

bool CFrame::IsRunLength() const { return (m_format & (PixelFormat::kRunLength8 | PixelFormat::kRunLengthWide)) != 0; }

bool CFrame::IsPlain() const { return m_pixels != nullptr && !IsRunLength() && GetBitsPerPixel() != 0; }

// Row table entries count pixels, so the sum is scaled by the pixel size. At 16 bits with pitch
// 100, pixel (3, 2) is at (200 + 3) x 2 = 406.
uint8_t* CFrame::PixelAt(uint32_t lx, uint32_t ly) const
{
    return m_pixels + (static_cast<size_t>(m_rowOffsets[ly]) + lx) * GetBytesPerPixel();
}

uint32_t CFrame::GetBitsPerPixel() const { return PixelFormat::BitsPerPixel(m_format); }
uint32_t CFrame::GetBytesPerPixel() const { return GetBitsPerPixel() / 8; }

void CFrame::GetRect(Rect& out) const { out = Rect{m_x, m_y, m_x + m_width, m_y + m_height}; }

// Only the depth bits are replaced; run-length and other flags stay.
void CFrame::SetBitsPerPixel(uint32_t bits)
{
    m_format = (m_format & ~PixelFormat::kDepthMask) | PixelFormat::DepthBits(bits);
    ForgetDecodedRuns();
}

void CFrame::DecodedRunsDelete::operator()(RunLengthCopy::DecodedRuns16* runs) const { delete runs; }

void CFrame::ForgetDecodedRuns()
{
    m_decodedRuns.reset();
    m_runsDecoded = false;
}

const RunLengthCopy::DecodedRuns16* CFrame::GetDecodedRuns() const
{
    // The flag is set before building, so a frame whose build yields null is not retried on every
    // draw.
    if (!m_runsDecoded) {
        m_runsDecoded = true;
        if (IsRunLength())
            m_decodedRuns.reset(RunLengthCopy::DecodedRuns16::Build(GetPixelView()).release());
    }
    return m_decodedRuns.get();
}

void CFrame::FreePixels()
{
    ForgetDecodedRuns();
    // Borrowed blocks belong to a file image. They are nulled here so the free calls below see
    // null pointers and release nothing.
    if (m_format & PixelFormat::kBorrowed) {
        m_pixels = nullptr;
        m_rowOffsets = nullptr;
        for (int i = 0; i < 4; ++i) {
            m_planes[i] = nullptr;
            m_planeRows[i] = nullptr;
        }
        m_format &= ~PixelFormat::kBorrowed;
    }
    // Zero size also means an empty frame is never mistaken for a reusable one by Allocate.
    m_width = 0;
    m_height = 0;
    std::free(m_pixels);
    std::free(m_rowOffsets);
    m_pixels = nullptr;
    m_rowOffsets = nullptr;
    for (int i = 0; i < 4; ++i) {
        std::free(m_planes[i]);
        std::free(m_planeRows[i]);
        m_planes[i] = nullptr;
        m_planeRows[i] = nullptr;
    }
    m_format &= ~PixelFormat::kFreedMask;
}

// Returns the pitch in pixels, which equals the width, or 0 on failure. It builds no row table:
// Create passes the result to SetGeometry. Example: 640 x 480 at 16 bits zeroes 614400 bytes and
// returns 640.
uint32_t CFrame::Allocate(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    // A plain frame of the same size and depth is reused as it is: its pixels are not cleared and
    // its current row table gives the pitch.
    if (width == m_width && height == m_height && bitsPerPixel == GetBitsPerPixel() && m_pixels != nullptr &&
        !IsRunLength())
        return GetPitch();
    FreePixels();
    // Sizes are held in 16-bit fields, so anything over 65535 is refused rather than truncated.
    if (PixelFormat::DepthBits(bitsPerPixel) == 0 || width > 0xFFFF || height > 0xFFFF)
        return 0;
    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
    SetBitsPerPixel(bitsPerPixel);
    size_t bytes = static_cast<size_t>(width) * height * (bitsPerPixel / 8);
    // A zero width or height leaves m_pixels null and returns the width, which is 0 for a zero
    // width.
    if (bytes != 0) {
        m_pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
        if (m_pixels == nullptr) {
            FreePixels();
            return 0;
        }
    }
    return width;
}

// Resets the position to the origin. With rebuild, the row table is replaced; a zero height keeps
// the old table.
void CFrame::SetGeometry(uint32_t pitch, bool rebuild)
{
    m_x = 0;
    m_y = 0;
    m_widthShift = FloorLog2(m_width);
    m_heightShift = FloorLog2(m_height);
    if (m_height != 0 && rebuild) {
        std::free(m_rowOffsets);
        m_rowOffsets = AllocRowTable(pitch, m_height);
    }
}

// When Allocate fails the height is left at 0, so no row table is built with the zero pitch.
void CFrame::Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    SetGeometry(Allocate(width, height, bitsPerPixel), true);
}

// Coordinates are truncated to 16 bits: 40000 is stored as -25536.
void CFrame::SetPosition(int32_t x, int32_t y)
{
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
}

void CFrame::MoveBy(int32_t dx, int32_t dy) { SetPosition(m_x + dx, m_y + dy); }

// planes[0] is plane 1 (the codes stored in m_pixels); planes[1] to planes[4] are planes 2 to 5.
bool CFrame::RunLengthPlanesValid(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t runLengthFlag,
                                  const RunLengthPlane planes[5])
{
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    // Only two pairings pass: 8-bit with kRunLength8, and 16 or 24 bits with kRunLengthWide.
    bool eightBit = runLengthFlag == PixelFormat::kRunLength8 && bitsPerPixel == 8;
    bool wide = runLengthFlag == PixelFormat::kRunLengthWide && (bitsPerPixel == 16 || bitsPerPixel == 24);
    if (!eightBit && !wide)
        return false;
    uint32_t valueBytes = bitsPerPixel / 8;
    if (!PlaneHeaderOk(planes[0], height) || !CodeRowsOk(planes[0], width, height, valueBytes, nullptr))
        return false;
    // In 8-bit frames planes 2 to 5 are optional; each present one is checked as a code plane with
    // one-byte values.
    if (eightBit) {
        for (int p = 1; p < 5; ++p)
            if (planes[p].bytes != nullptr &&
                (!PlaneHeaderOk(planes[p], height) || !CodeRowsOk(planes[p], width, height, 1, nullptr)))
                return false;
    } else {
        // The wide kind: plane 5 holds the edge codes, plane 4 their coverage bytes; 2 and 3 stay empty.
        if (planes[1].bytes != nullptr || planes[2].bytes != nullptr)
            return false;
        // Planes 4 and 5 come together or not at all.
        if ((planes[3].bytes == nullptr) != (planes[4].bytes == nullptr))
            return false;
        if (planes[4].bytes != nullptr) {
            uint32_t* needed = static_cast<uint32_t*>(std::calloc(height, 4));
            // The order matters. The headers are checked before any row is walked, and CodeRowsOk
            // fills needed before CoverageRowsOk reads it. Coverage rows may be empty because a
            // row of skips needs no coverage bytes.
            bool ok = needed != nullptr && PlaneHeaderOk(planes[4], height) && PlaneHeaderOk(planes[3], height, true) &&
                      CodeRowsOk(planes[4], width, height, valueBytes, needed) &&
                      CoverageRowsOk(planes[3], height, needed);
            std::free(needed);
            if (!ok)
                return false;
        }
    }
    return true;
}

bool CFrame::SetRunLengthPlanes(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t runLengthFlag,
                                const RunLengthPlane planes[5])
{
    // Freed first, so a rejected call leaves the frame empty.
    FreePixels();
    if (!RunLengthPlanesValid(width, height, bitsPerPixel, runLengthFlag, planes))
        return false;
    // Plane 1 goes into m_pixels and m_rowOffsets, planes 2 to 5 into m_planes[0] to m_planes[3].
    // Copying stops at the first failed allocation.
    bool copied = CopyPlane(planes[0], height, m_pixels, m_rowOffsets);
    for (int p = 1; p < 5 && copied; ++p)
        if (planes[p].bytes != nullptr)
            copied = CopyPlane(planes[p], height, m_planes[p - 1], m_planeRows[p - 1]);
    // The size is set last so that a failed copy frees everything through FreePixels.
    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
    if (!copied) {
        FreePixels();
        return false;
    }
    SetBitsPerPixel(bitsPerPixel);
    // Set after SetBitsPerPixel, which keeps flag bits, so the format carries both the depth and
    // the run-length kind.
    m_format |= runLengthFlag;
    m_x = 0;
    m_y = 0;
    m_widthShift = FloorLog2(m_width);
    m_heightShift = FloorLog2(m_height);
    ForgetDecodedRuns();
    return true;
}

// The caller's buffer must hold width x height bytes. The row table uses the pixel pitch, so alpha
// rows line up with pixel rows.
bool CFrame::SetAlphaPlane(const uint8_t* alphas)
{
    if (!IsPlain() || GetBitsPerPixel() != 16)
        return false;
    size_t bytes = static_cast<size_t>(m_width) * m_height;
    std::free(m_planes[3]);
    std::free(m_planeRows[3]);
    m_planes[3] = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    m_planeRows[3] = AllocRowTable(GetPitch(), m_height);
    if (m_planes[3] == nullptr || m_planeRows[3] == nullptr)
        return false;
    std::memcpy(m_planes[3], alphas, bytes);
    return true;
}

// Both rectangles are changed in place and come back clipped: the source one local to the source,
// the destination one local to this frame. False when a pointer is null or either clip leaves
// nothing.
bool CFrame::Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry)
{
    if (m_pixels == nullptr || source == nullptr || registry == nullptr)
        return false;
    // The source rectangle arrives in positioned coordinates and is made local to the source here.
    sourceRect.Offset(-source->GetX(), -source->GetY());
    // The converters read as many source pixels as the destination rectangle holds, so the source
    // rectangle is held inside the source as well, the destination moving with it.
    Rect sourceBounds{0, 0, static_cast<int32_t>(source->GetWidth()), static_cast<int32_t>(source->GetHeight())};
    if (!ClipBlitRects(sourceBounds, destRect, sourceRect))
        return false;
    Rect bounds;
    GetRect(bounds);
    // Clipped against this frame's positioned bounds while destRect is still positioned; only then
    // is it made local. For a frame at (10, 20), a destination corner at (15, 25) becomes (5, 5).
    if (!ClipBlitRects(bounds, sourceRect, destRect))
        return false;
    destRect.Offset(-m_x, -m_y);
    BlitConverted(source, sourceRect, destRect, registry);
    return true;
}

PixelView CFrame::FrameView(bool withDecodedRuns) const
{
    // Only 8-bit sources read a frame's palette (its colours); the lookup is skipped for other depths.
    const CPalette* palette = PixelFormat::BitsPerPixel(m_format) == 8 ? GetPalette() : nullptr;
    PixelView view(m_pixels, m_rowOffsets, GetPitch(), m_format, palette);
    view.SetSize(m_width, m_height);
    for (uint32_t k = 0; k < 4; ++k)
        view.SetRunBlock(k, m_planes[k], m_planeRows[k]);
    if (withDecodedRuns && IsRunLength())
        view.SetDecodedRuns(GetDecodedRuns());
    return view;
}

void CFrame::BlitConverted(const CFrameInterface* source, const Rect& sourceRect, const Rect& destRect,
                           ConverterRegistry* registry)
{
    // A frame's own decoded runs go with its view (only while the view shows that frame's codes).
    const bool frameSource = source->IsKindOf(CFrame::GetStaticClassInfo());
    // Other surfaces supply their view through the virtual GetPixelView.
    const PixelView from = frameSource ? static_cast<const CFrame*>(source)->FrameView(true) : source->GetPixelView();
    const PixelView to = FrameView(false);
    // When the registry has no routine for this pair, nothing is drawn and Blit still reports
    // true.
    ConverterRoutine routine = registry->SelectFor(&from, &to);
    if (routine != nullptr)
        routine(&from, &sourceRect, &to, &destRect, registry);
    // A converter into run-length codes (the texture recolour) rewrites them in place: runs decoded
    // from the old codes would go on drawing the old colours.
    if (IsRunLength())
        ForgetDecodedRuns();
}

// Copies the source's whole positioned rectangle, then takes the source's position too.
void CFrame::CopyFrame(const CFrameInterface& source)
{
    Rect rect;
    source.GetRect(rect);
    CopyFrom(source, rect);
    SetPosition(source.GetX(), source.GetY());
}

// The rectangle is in the source's positioned coordinates. The frame is recreated at its size and
// at the source's depth, then filled through the normal registry.
void CFrame::CopyFrom(const CFrameInterface& source, const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    Create(static_cast<uint32_t>(rect.Width()), static_cast<uint32_t>(rect.Height()), source.GetBitsPerPixel());
    Rect from = rect;
    Rect to{0, 0, rect.Width(), rect.Height()};
    Blit(&source, from, to, &NormalRegistry::Instance());
    // The alpha plane is copied only from plain 16-bit sources with no format flags and both plane
    // 5 and its rows present.
    bool plain16 = source.GetBitsPerPixel() == 16 && (source.GetFormat() & PixelFormat::kFlagMask) == 0;
    const uint8_t* alphas = source.GetPlane5();
    const uint32_t* alphaRows = source.GetPlane5Rows();
    if (plain16 && alphas != nullptr && alphaRows != nullptr && m_pixels != nullptr) {
        Rect local = rect;
        // For a source at (100, 50), rect (110, 60, 130, 70) becomes local (10, 10, 30, 20):
        // destination pixel (x, y) reads source alpha at (10 + x, 10 + y).
        local.Offset(-source.GetX(), -source.GetY());
        Rect sourceBounds{0, 0, static_cast<int32_t>(source.GetWidth()), static_cast<int32_t>(source.GetHeight())};
        size_t bytes = static_cast<size_t>(m_width) * m_height;
        // calloc leaves zero alpha wherever the rectangle reaches past the source.
        auto* plane = static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
        // The row table uses the width as pitch, matching the width x height block filled below.
        uint32_t* rows = AllocRowTable(m_width, m_height);
        if (plane != nullptr && rows != nullptr) {
            for (int32_t y = 0; y < m_height; ++y)
                for (int32_t x = 0; x < m_width; ++x) {
                    int32_t sx = local.x1 + x, sy = local.y1 + y;
                    if (sx >= sourceBounds.x1 && sx < sourceBounds.x2 && sy >= sourceBounds.y1 && sy < sourceBounds.y2)
                        plane[static_cast<size_t>(y) * m_width + x] = alphas[alphaRows[sy] + sx];
                }
            std::free(m_planes[3]);
            std::free(m_planeRows[3]);
            m_planes[3] = plane;
            m_planeRows[3] = rows;
        } else {
            std::free(plane);
            std::free(rows);
        }
    }
    // The palette is copied only when the source has one; otherwise the palette this frame already
    // holds is kept.
    const CPalette* palette = source.GetPalette();
    if (palette != nullptr)
        SetPalette(*palette);
}

CPalette* CFrame::GetPalette() const
{
    CPaletteHolder* holder = GetPaletteProperty()->GetDynamicValue(this);
    return holder != nullptr ? &holder->GetPalette() : nullptr;
}

void CFrame::SetPalette(const CPalette& palette)
{
    const CPaletteHolderProperty* property = GetPaletteProperty();
    CPaletteHolder* holder = property->GetDynamicValue(this);
    // The holder is read back after being set; if it is still missing, the palette is not copied.
    if (holder == nullptr) {
        property->SetDynamicValue(this, new CPaletteHolder);
        holder = property->GetDynamicValue(this);
        if (holder == nullptr)
            return;
    }
    // Assignment skips the palette itself, so handing the frame its own palette is harmless.
    holder->GetPalette() = palette;
}

void CFrame::RemovePalette() { GetPaletteProperty()->RemoveDynamicValue(this); }

uint32_t CFrame::GetObjectSize() const
{
    uint32_t size = CObject::GetObjectSize();
    // A plain frame adds width x height x bytes per pixel: 100 x 50 at 16 bits adds 10000.
    if (!IsRunLength())
        return size + static_cast<uint32_t>(m_width) * m_height * GetBytesPerPixel();
    // Every run-length plane starts with its own size in bytes; each row table adds 4 bytes a row.
    const uint8_t* planes[5] = {m_pixels, m_planes[0], m_planes[1], m_planes[2], m_planes[3]};
    // The planes are read from their leading size words, not from the frame's dimensions.
    for (const uint8_t* plane : planes)
        if (plane != nullptr)
            size += ReadU32(plane);
    return size + 4u * m_height;
}
