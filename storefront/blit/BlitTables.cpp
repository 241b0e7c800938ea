// The blitters' shared tables: channel expansion, alpha rows, plane shifts and the global palettes.
#include "storefront/blit/BlitTables.h"

#include <cmath>

#include "storefront/core/os/CCpuInfo.h"
#include "storefront/blit/CPalette.h"
#include "platform/Clock.h"

const uint32_t kFiveToEight[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,
                                   91,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                   181, 189, 197, 206, 214, 222, 230, 239, 247, 255};

namespace {

constexpr uint32_t SixToEight(uint32_t i) { return (i * 255 * 2 + 63) / 126; }  // floor(i x 255 / 63 + 0.5)

struct AlphaRows {
    uint32_t rows[256][256];
    constexpr AlphaRows() : rows()
    {
        for (uint32_t level = 0; level < 256; ++level)
            for (uint32_t c = 0; c < 256; ++c)
                rows[level][c] = (c * level * 2 + 255) / 510;  // c x L / 255 rounded to nearest
    }
};

constinit const AlphaRows kAlphaRows{};

// Each level below full strength drops the weakest planes: 4 shifts at the bottom, none at 255.
constexpr uint32_t PlaneShiftOf(uint32_t level) { return level >= 255 ? 0 : 4 - (level * 5) / 256; }

bool g_forcePlain = false;

} // namespace

const uint32_t kSixToEight[64] = {
#define S(i) SixToEight(i)
    S(0),  S(1),  S(2),  S(3),  S(4),  S(5),  S(6),  S(7),  S(8),  S(9),  S(10), S(11), S(12),
    S(13), S(14), S(15), S(16), S(17), S(18), S(19), S(20), S(21), S(22), S(23), S(24), S(25),
    S(26), S(27), S(28), S(29), S(30), S(31), S(32), S(33), S(34), S(35), S(36), S(37), S(38),
    S(39), S(40), S(41), S(42), S(43), S(44), S(45), S(46), S(47), S(48), S(49), S(50), S(51),
    S(52), S(53), S(54), S(55), S(56), S(57), S(58), S(59), S(60), S(61), S(62), S(63)
#undef S
};

const uint32_t* g_CurrentAlphaRow = nullptr;
const uint8_t* g_RegistryPaletteTable = nullptr;
uint32_t g_EightTo16[256] = {};
uint32_t g_EightTo555[256] = {};

const uint32_t* GetAlphaRow(uint32_t level) { return kAlphaRows.rows[level > 255 ? 255 : level]; }

uint32_t GetPlaneShift(uint32_t level) { return PlaneShiftOf(level > 255 ? 255 : level); }

CPalette& GetGlobalPalette()
{
    static CPalette palette;
    return palette;
}

CPalette& Get565ToIndexMap()
{
    static CPalette palette;
    return palette;
}

CPalette& Get555ToIndexMap()
{
    static CPalette palette;
    return palette;
}

CPalette& GetShadeTable0()
{
    static CPalette palette;
    return palette;
}

CPalette& GetShadeTable1()
{
    static CPalette palette;
    return palette;
}

// The processor record's switch (and its OMBRISK_PLAIN_ROUTINES variable) decides for every pixel
// routine family at once. Its check is the right one here too: the SIMD forms need SSE2, which
// every x86-64 processor has alongside MMX.
bool BlitUsesSimd()
{
    if (g_forcePlain)
        return false;
    return CCpuInfo::Instance().HasMMX();
}

void ForcePlainBlitRoutines(bool force) { g_forcePlain = force; }

uint32_t GetAnimationFrameIndexAt(uint32_t tickMs, float framesPerSecond, uint32_t frameCount, int32_t phase)
{
    if (frameCount == 0)
        return 0;
    long double x = static_cast<long double>(static_cast<uint64_t>(tickMs)) * framesPerSecond * 0.001L +
                    static_cast<long double>(phase & 0x7FFF);
    float f = static_cast<float>(x);
    if (!(f >= 0.0f) || f >= 4294967295.0f)
        return 0;  // a negative or NaN rate would give no defined frame
    uint64_t frame = static_cast<uint64_t>(std::nearbyint(f));
    return static_cast<uint32_t>(frame % frameCount);
}

uint32_t GetAnimationFrameIndex(float framesPerSecond, uint32_t frameCount, int32_t phase)
{
    return GetAnimationFrameIndexAt(::GetTickCount(), framesPerSecond, frameCount, phase);
}
