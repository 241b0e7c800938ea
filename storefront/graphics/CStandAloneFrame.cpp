// Stand-alone frames: load options kept as properties and turned into a load-filter chain.
#include "storefront/graphics/CStandAloneFrame.h"

#include <new>

#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CListItemProperty.h"

// The class is registered as a CFrame at class version 7 and declares its load options through
// DeclareProperties.
OM_IMPLEMENT_CLASS(CStandAloneFrame, CFrame, 7.0f, &CStandAloneFrame::DeclareProperties)


void CStandAloneFrame::DeclareProperties(CClassInfo* info)
{
    // Each option is a one-bit property over m_Flags. It takes a default and a setter, so edits go
    // through the matching SetXxx method. The defaults given here (run length, crop colour 0 and
    // dither on) match the initial value of m_Flags.
    auto FlagBit = [](const char* name, uint32_t bit, uint8_t byDefault, void (CStandAloneFrame::*setter)(bool),
                      const char* help) {
        auto* property = new CFlagBitProperty(name, OM_FIELD_OFFSET(CStandAloneFrame, m_Flags), 4, 0, bit, 1,
                                              byDefault, static_cast<CFlagBitProperty::Setter>(setter));
        if (help != nullptr)
            property->SetHelpText(help);
        return property;
    };
    info->AddProperty(FlagBit("Run Length Encode", kRunLengthEncode, 1, &CStandAloneFrame::SetRunLengthEncode,
                              "This controls if the image is held in memory in a compressed format.  Images with "
                              "tanslucency must be RLE to see the tanslucency.           Images that are designed to "
                              "wrap (like window background textures) or that draw directly to the screen (like a "
                              "load spinner) cannont be RLE encoded."));
    info->AddProperty(FlagBit("RLE All Copy", kRleAllCopy, 0, &CStandAloneFrame::SetRleAllCopy,
                              "This forces a frame that is RLEed to have no Fills in it.  Fills are   when the same "
                              "pixel is repeated many times.  Things like JWindow Skin Alpha channels should set this "
                              "so that they get the correct texture.   "));
    info->AddProperty(FlagBit("Crop Color 0", kCropColour0, 1, &CStandAloneFrame::SetCropColour0, nullptr));
    info->AddProperty(FlagBit("Do Dither", kDoDither, 1, &CStandAloneFrame::SetDoDither, nullptr));
    info->AddProperty(FlagBit("Loss Less", kLossLess, 0, &CStandAloneFrame::SetLossLess,
                              "This controls if the image is saved with lossy or loss less   compression.  Lossy "
                              "compression makes a lower quality image   and a smaller file size, Loss Less is perfect "
                              "quality but a   larger file size."));
    // The Quality default of 65 matches the initial m_Quality. Changes go through SetQuality,
    // which stores any value it is given.
    auto* quality = new CNamedIntProperty("Quality", OM_FIELD(CStandAloneFrame, m_Quality), 0, 1, 65,
                                          static_cast<CNamedIntProperty::Setter>(&CStandAloneFrame::SetQuality), 0, 100);
    quality->SetHelpText("This controls the quality of the lossy compression.  A higher number makes a higher quality "
                         "image with a larger file size.  A lower number will make a lower quality image with a "
                         "smaller file size.");
    info->AddProperty(quality);
    info->AddProperty(FlagBit("Center Hot Spot", kCentreHotSpot, 0, &CStandAloneFrame::SetCentreHotSpot, nullptr));
    info->AddProperty(FlagBit("Load Black Biased", kLoadBlackBiased, 0, &CStandAloneFrame::SetLoadBlackBiased, nullptr));
    // Blit Type holds an index into the blit-type registry, defaulting to the entry named
    // "Normal". Edits go through SetBlitType so that the black-bias flag follows the choice.
    info->AddProperty(new CListItemProperty("Blit Type", OM_FIELD(CStandAloneFrame, m_BlitType), 0,
                                            &BlitTypeRegistry::Instance(), 1, "Normal",
                                            static_cast<CListItemPropertyBase::Setter>(&CStandAloneFrame::SetBlitType),
                                            0));
}

void CStandAloneFrame::SetBit(uint32_t bit, bool on)
{
    // Setting a bit to the state it already has does nothing.
    if (((m_Flags & bit) != 0) == on)
        return;
    m_Flags = on ? (m_Flags | bit) : (m_Flags & ~bit);
}

void CStandAloneFrame::SetLoadBlackBiased(bool on)
{
    SetBit(kLoadBlackBiased, on);
    // Turning the flag on selects "Blend Black Bias" and turning it off selects "Transparent
    // Mask". If the registry lacks that name, the blit type stays. m_BlitType is written directly
    // rather than through SetBlitType, so the flag is not recomputed here.
    int32_t index = BlitTypeRegistry::Instance().IndexOf(on ? "Blend Black Bias" : "Transparent Mask");
    if (index >= 0)
        m_BlitType = index;
}

void CStandAloneFrame::SetQuality(int32_t quality)
{
    if (quality != m_Quality)
        m_Quality = quality;
}

void CStandAloneFrame::SetBlitType(int32_t index)
{
    if (index == m_BlitType)
        return;
    // The black-bias flag is derived from the new index. It is set when the index is the "Blend
    // Black Bias" entry or maps to the same converter registry as that entry. For example, an
    // alias that shares that registry also sets it. Any other index clears it, and a negative
    // index clears it too.
    m_BlitType = index;
    BlitTypeRegistry& types = BlitTypeRegistry::Instance();
    int32_t biased = types.IndexOf("Blend Black Bias");
    ConverterRegistry* chosen = index >= 0 ? types.GetRegistryAt(static_cast<uint32_t>(index)) : nullptr;
    bool isBiased = biased >= 0 && (index == biased ||
                                    (chosen != nullptr && chosen == types.GetRegistryAt(static_cast<uint32_t>(biased))));
    m_Flags = isBiased ? (m_Flags | kLoadBlackBiased) : (m_Flags & ~kLoadBlackBiased);
}

ConverterRegistry* CStandAloneFrame::GetBlitType() const
{
    // A negative index stands for no blit type and gives null.
    return m_BlitType >= 0 ? BlitTypeRegistry::Instance().GetRegistryAt(static_cast<uint32_t>(m_BlitType)) : nullptr;
}

void CStandAloneFrame::OnLoaded(void* holder)
{
    CFrame::OnLoaded(holder);
    // After the base class finishes, a set black-bias flag forces the blit type to "Blend Black
    // Bias" if that entry exists, so the two agree whatever index was stored.
    if (m_Flags & kLoadBlackBiased) {
        int32_t index = BlitTypeRegistry::Instance().IndexOf("Blend Black Bias");
        if (index >= 0)
            m_BlitType = index;
    }
}

LoadFilterChain* CStandAloneFrame::BuildLoadChain(LoadFilterChain* given) const
{
    // Allocation failure gives null rather than throwing.
    auto* chain = new (std::nothrow) LoadFilterChain;
    if (chain == nullptr)
        return nullptr;
    (given != nullptr ? given : BuildFrameLoadFilterChain())->CopyTo(*chain);
    (void)chain->Remove(kFilterRunLength);
    (void)chain->Remove(kFilterDepth);
    // The run-length and depth filters are removed first so they can be re-added after the
    // black-bias filter. For the default flags (run length, crop, dither), the chain ends with
    // dithering depth, then run length, and any centre hot-spot filter is removed.
    if (m_Flags & kLoadBlackBiased) {
        (void)chain->Remove(kFilterUnpremultiply);
        (void)chain->Add(kFilterBlackBias);
    }
    (void)chain->Add((m_Flags & kDoDither) ? kFilterDepthDither : kFilterDepth);
    // The results of Add and Remove are ignored, so a filter that is already present or absent
    // causes no failure.
    if (m_Flags & kRunLengthEncode)
        (void)chain->Add(kFilterRunLength);
    if (m_Flags & kCentreHotSpot)
        (void)chain->Add(kFilterCentreHotSpot);
    else
        (void)chain->Remove(kFilterCentreHotSpot);
    return chain;
}

bool CStandAloneFrame::LoadByName(const char* folder, const char* name, LoadFilterChain* filterChain, bool inCache,
                                  uint32_t openFlags)
{
    LoadFilterChain* chain = BuildLoadChain(filterChain);
    // With both run-length and all-copy set, the minimum fill length is raised to 64 for the
    // length of this load. The earlier value is restored whether or not the load succeeds, and the
    // chain built here is deleted by this method.
    uint32_t remembered = GetMinimumFillLength();
    if ((m_Flags & kRunLengthEncode) && (m_Flags & kRleAllCopy))
        SetMinimumFillLength(64);
    bool ok = CFrame::LoadByName(folder, name, chain, inCache, openFlags);
    SetMinimumFillLength(remembered);
    delete chain;
    return ok;
}
