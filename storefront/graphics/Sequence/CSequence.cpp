// Sequences: the class, its properties, the frame array, bounds and offsets.
#include "storefront/graphics/Sequence/CSequence.h"

#include <cmath>
#include <cstdlib>

#include "storefront/blit/BlitTables.h"
#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CListItemProperty.h"

OM_IMPLEMENT_CLASS(CSequence, CObject, 1.0f, &CSequence::DeclareProperties)

void CSequence::DeclareProperties(CClassInfo* info)
{
    // The frame count travels only in the binary form (its text name is empty).
    info->AddProperty(new CIntProperty("", OM_FIELD(CSequence, m_FrameCount), 0, 0, 0, nullptr, 0, 0));
    info->AddProperty(new CFloatProperty("Image/Frames Per Second", OM_FIELD(CSequence, m_FramesPerSecond), 0, 1, 15.0f,
                                         nullptr, 0.0f, 0.0f, 1.0f));
    // The blit type is stored as an index into the blit-type registry, with Transparent Mask given
    // as its default.
    info->AddProperty(new CListItemProperty("Render/Blit Type", OM_FIELD(CSequence, m_BlitType), 0,
                                            &BlitTypeRegistry::Instance(), 1, "Transparent Mask", nullptr, 0));
    // Setting the offset through the property runs SetXOffset, so the frames move with it instead
    // of only the field changing.
    info->AddProperty(new CIntProperty("Render/X Offset", OM_FIELD(CSequence, m_XOffset), 0, 1, 0,
                                       static_cast<CIntProperty::Setter>(&CSequence::SetXOffset), 0, 0));
    info->AddProperty(new CIntProperty("Render/Y Offset", OM_FIELD(CSequence, m_YOffset), 0, 1, 0,
                                       static_cast<CIntProperty::Setter>(&CSequence::SetYOffset), 0, 0));
    // Each load option is one bit of the 4-byte load flags with its own default; Center Hot Spot,
    // Blended With Black, Crop Clor 0 and Do Dither default to on.
    auto FlagBit = [](const char* name, uint32_t bit, uint8_t byDefault) {
        return new CFlagBitProperty(name, OM_FIELD_OFFSET(CSequence, m_LoadFlags), 4, 0, bit, 1, byDefault, nullptr);
    };
    info->AddProperty(FlagBit("Load/Center Hot Spot", kCentreHotSpot, 1));
    info->AddProperty(FlagBit("Load/Blended With Black", kBlendedWithBlack, 1));
    info->AddProperty(FlagBit("Load/Crop Clor 0", kCropColour0, 1));
    info->AddProperty(FlagBit("Load/Use 8 Bit Alpha", kUse8BitAlpha, 0));
    info->AddProperty(FlagBit("Load/Do Dither", kDoDither, 1));
    CFlagBitProperty* lossLess = FlagBit("Image/Loss Less", kLossLess, 0);
    lossLess->SetHelpText("This controls if the image is saved with lossy or loss less   compression.  Lossy compression "
                          "makes a lower quality image   and a smaller file size, Loss Less is perfect quality but a   "
                          "larger file size.");
    info->AddProperty(lossLess);
    auto* quality = new CNamedIntProperty("Image/Quality", OM_FIELD(CSequence, m_Quality), 0, 1, 65, nullptr, 0, 100);
    quality->SetHelpText("This controls the quality of the lossy compression.  A higher number makes a higher quality "
                         "image with a larger file size.  A lower number will make a lower quality image with a "
                         "smaller file size.");
    info->AddProperty(quality);
}

CSequence::CSequence() { InitPropertyDefaults(); }

CSequence::~CSequence()
{
    FreeFrames();
    DestroyProperties();
}

void CSequence::FreeFrames()
{
    for (CFrame* frame : m_Frames)
        delete frame;
    m_Frames.clear();
    // The count is zeroed along with the array, so GetFrame and the animation lookups see no
    // frames.
    m_FrameCount = 0;
    // Frames may borrow their planes from the block: it goes only after them.
    std::free(m_FileBlock);
    m_FileBlock = nullptr;
}

void CSequence::ReadCustomProperties(const CRefString& name, const CRefString& value, CObjectFileStream& stream)
{
    // Older files set the black-biased blend with a line the class no longer declares.
    if (name.CompareNoCase("Load Black Bias") == 0) {
        // The old line is consumed either way: a zero value, or a registry without Blend Black
        // Bias, leaves the blit type as it was.
        if (value.ToInt() != 0) {
            const int32_t biased = BlitTypeRegistry::Instance().IndexOf("Blend Black Bias");
            if (biased >= 0)
                m_BlitType = biased;
        }
        return;
    }
    CObject::ReadCustomProperties(name, value, stream);
}

void CSequence::ResetToDefaults()
{
    // The guard stays at 1 for the whole reset and drops back to 0 only after the bounds are
    // recalculated.
    m_ResetGuard = 1;
    FreeFrames();
    m_LoadFlags = kCentreHotSpot;
    m_BlitType = -1;
    m_XOffset = m_YOffset = 0;
    CObject::ResetToDefaults();
    // With the frames freed, the bounds return to their starting values, with left above right.
    CalculateBounds();
    m_ResetGuard = 0;
}

uint32_t CSequence::GetObjectSize() const
{
    uint32_t size = CObject::GetObjectSize();
    // Each entry counts 4 bytes plus its frame's own size; a null entry counts the 4 bytes alone.
    for (const CFrame* frame : m_Frames)
        size += 4 + (frame != nullptr ? frame->GetObjectSize() : 0);
    return size;
}

void CSequence::OffsetFrames(int32_t dx, int32_t dy)
{
    for (CFrame* frame : m_Frames)
        if (frame != nullptr)
            frame->MoveBy(-dx, -dy);
}

CFrame* CSequence::GetFrame(uint32_t i) const
{
    // Both limits are checked, because m_FrameCount is read as a property and is not tied to the
    // array's length.
    return i < m_FrameCount && i < m_Frames.size() ? m_Frames[i] : nullptr;
}

CFrame* CSequence::GetFrameByTime() const
{
    // Zero frames are turned away before the index is computed, since that computation takes the
    // count as an argument.
    if (m_FrameCount == 0)
        return nullptr;
    return GetFrame(GetAnimationFrameIndex(m_FramesPerSecond, m_FrameCount, 0));
}

CFrame* CSequence::GetFrameAtTick(uint32_t tickMs) const
{
    if (m_FrameCount == 0)
        return nullptr;
    return GetFrame(GetAnimationFrameIndexAt(tickMs, m_FramesPerSecond, m_FrameCount, 0));
}

CFrame* CSequence::GetFrameAtFraction(float t) const
{
    // A t at or below zero, or NaN (which fails t > 0), gives frame 0; with no frames GetFrame(0)
    // returns null.
    if (m_FrameCount == 0 || !(t > 0.0f))
        return GetFrame(0);
    // With 4 frames, t = 0.6 gives floor(2.4) = 2, while t = 1 gives 4, which is capped to the
    // last frame, 3.
    const float at = std::floor(static_cast<float>(m_FrameCount) * t);
    const uint32_t last = m_FrameCount - 1;
    return GetFrame(at >= static_cast<float>(last) ? last : static_cast<uint32_t>(at));
}

void CSequence::GetBounds(Rect& out) const { out = Rect{m_Bounds[0], m_Bounds[1], m_Bounds[2], m_Bounds[3]}; }

void CSequence::CalculateBounds()
{
    // Starts from sentinel extremes so that any frame rectangle replaces them; with no non-null
    // frames they stay as they are.
    m_Bounds[0] = 99999;
    m_Bounds[1] = 999999;
    m_Bounds[2] = -999999;
    m_Bounds[3] = -999999;
    for (const CFrame* frame : m_Frames) {
        if (frame == nullptr)
            continue;
        Rect r;
        frame->GetRect(r);
        if (r.x1 < m_Bounds[0])
            m_Bounds[0] = r.x1;
        if (r.y1 < m_Bounds[1])
            m_Bounds[1] = r.y1;
        if (r.x2 > m_Bounds[2])
            m_Bounds[2] = r.x2;
        if (r.y2 > m_Bounds[3])
            m_Bounds[3] = r.y2;
    }
}

void CSequence::ApplyOffsets()
{
    // The offsets are not undone first, so a second call moves the frames again; SetXOffset and
    // SetYOffset instead take the old offset back before applying the new one.
    OffsetFrames(m_XOffset, m_YOffset);
    CalculateBounds();
}

void CSequence::SetXOffset(int32_t x)
{
    // Undoes the old offset, then applies the new one: going from 2 to 5, the frames move by +2
    // and then by -5, a net -3 in x.
    OffsetFrames(-m_XOffset, 0);
    m_XOffset = x;
    OffsetFrames(m_XOffset, 0);
    CalculateBounds();
}

void CSequence::SetYOffset(int32_t y)
{
    OffsetFrames(0, -m_YOffset);
    m_YOffset = y;
    OffsetFrames(0, m_YOffset);
    CalculateBounds();
}

ConverterRegistry* CSequence::GetBlitRegistry() const { return BlitRegistryForIndex(m_BlitType); }

void CSequence::AddFrame(CFrame* frame, bool crop, bool centre)
{
    // The filter chain is built only when a frame exists and some filter is asked for; its results
    // are ignored, and the frame is added either way.
    if (frame != nullptr && (crop || centre)) {
        LoadFilterChain filters;
        if (centre)
            (void)filters.Add(kFilterCentreHotSpot);
        if (crop)
            (void)filters.Add(kFilterCropToOpaque);
        (void)filters.Apply(*frame);
    }
    m_Frames.push_back(frame);
    // The count follows the array, and every add rescans all frames for the bounds.
    m_FrameCount = static_cast<uint32_t>(m_Frames.size());
    CalculateBounds();
}
