// Shared set-up for graphics tests: a known global palette, reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/CFrame.h"

// Global palette entry i = (i, 255 - i, i / 2); entry 0 black, entry 255 white.
inline void SetTestGlobalPalette()
{
    CPalette& global = GetGlobalPalette();
    global.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        global.SetEntry(i, i, 255 - i, i / 2);
    global.SetEntry(0, 0, 0, 0);
    global.SetEntry(255, 255, 255, 255);
}

inline void ClearGlobalPalettes()
{
    GetGlobalPalette().Free();
    GetGlobalPalette().kind = CPalette::kNone;
    Get565ToIndexMap().Free();
    Get555ToIndexMap().Free();
    GetShadeTable0().Free();
    GetShadeTable1().Free();
    for (auto& e : g_EightTo16)
        e = 0;
}

// Sets the display depth for one scope and puts the previous one back.
struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    DisplayDepth(const DisplayDepth&) = delete;
    DisplayDepth& operator=(const DisplayDepth&) = delete;
    uint32_t saved;
};

// DejaVu Sans (fonts-dejavu-core) as the library's "Resources/!default.ttf"; false when it is not
// installed (font tests then skip).
inline bool InstallDefaultFont()
{
    constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(kDejaVu))
        return false;
    std::filesystem::create_directories("Resources");
    std::filesystem::copy_file(kDejaVu, "Resources/!default.ttf", std::filesystem::copy_options::overwrite_existing);
    return true;
}
