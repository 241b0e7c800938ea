// A frame described by an object file together with the options for loading its picture.
#pragma once

#include <cstdint>

#include "storefront/graphics/CFrame.h"

class ConverterRegistry;

class CStandAloneFrame : public CFrame {
    OM_DECLARE_CLASS(CStandAloneFrame)
public:
    // Bits of the options word.
    enum : uint32_t {
        kLossLess = 1,
        kRunLengthEncode = 2,
        kCropColour0 = 4,
        kDoDither = 8,
        kRleAllCopy = 16,
        kCentreHotSpot = 32,
        kLoadBlackBiased = 64,
    };

    CStandAloneFrame() { InitPropertyDefaults(); }
    ~CStandAloneFrame() override { DestroyProperties(); }

    bool LoadByName(const char* folder, const char* name, LoadFilterChain* filterChain, bool inCache,
                    uint32_t openFlags) override;
    void OnLoaded(void* holder) override;

    ConverterRegistry* GetBlitType() const;
    int32_t GetBlitTypeIndex() const { return m_BlitType; }
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetQuality() const { return m_Quality; }

    void SetRunLengthEncode(bool on) { SetBit(kRunLengthEncode, on); }
    void SetRleAllCopy(bool on) { SetBit(kRleAllCopy, on); }
    void SetCropColour0(bool on) { SetBit(kCropColour0, on); }
    void SetDoDither(bool on) { SetBit(kDoDither, on); }
    void SetLossLess(bool on) { SetBit(kLossLess, on); }
    void SetCentreHotSpot(bool on) { SetBit(kCentreHotSpot, on); }
    void SetLoadBlackBiased(bool on);
    void SetQuality(int32_t quality);
    void SetBlitType(int32_t index);

    // The chain a load by name runs with: the given chain (or the default) shaped by the options.
    // The caller deletes it.
    LoadFilterChain* BuildLoadChain(LoadFilterChain* given) const;

private:
    static void DeclareProperties(CClassInfo* info);
    void SetBit(uint32_t bit, bool on);

    uint32_t m_Flags = kRunLengthEncode | kCropColour0 | kDoDither;
    int32_t m_Quality = 65;
    int32_t m_BlitType = 0;
};
