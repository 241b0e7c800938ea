// Resource and cache path building.
#include "storefront/graphics/ResourcePaths.h"


CRefString FrameSheetPath(const char* folder, const char* name)
{
    return JoinResourcePath(CacheFolderFor(folder).c_str(), name, ".Frame");
}

CRefString CompiledFramePath(const char* folder, const char* name, bool inCache, uint32_t bitsPerPixel)
{
    const char* ending = nullptr;
    switch (bitsPerPixel) {
    case 8: ending = ".frm"; break;
    case 16: ending = ".frm16"; break;
    case 24: ending = ".frm24"; break;
    case 32: ending = ".frm32"; break;
    default: return CRefString();
    }
    // Outside the cache the folder itself is the base, and a null folder stands for an empty one.
    CRefString base = inCache ? CacheFolderFor(folder) : CRefString(folder != nullptr ? folder : "");
    return JoinResourcePath(base.c_str(), name, ending);
}

CRefString SequenceSheetPath(const char* folder, const char* name)
{
    return JoinResourcePath(CacheFolderFor(folder).c_str(), name, ".Sequence");
}

// Unlike CompiledFramePath, the base here is always the cache folder.
CRefString CompiledSequencePath(const char* folder, const char* name, uint32_t bitsPerPixel)
{
    const char* ending = nullptr;
    switch (bitsPerPixel) {
    case 8: ending = ".seq"; break;
    case 16: ending = ".seq16"; break;
    case 24: ending = ".seq24"; break;
    case 32: ending = ".seq32"; break;
    default: return CRefString();
    }
    return JoinResourcePath(CacheFolderFor(folder).c_str(), name, ending);
}

// Truncates to whole seconds at 10,000,000 units a second: 25,000,000 and 29,999,999 both give 2
// and match, while 29,999,999 and 30,000,000 give 2 and 3 and differ though they are one unit
// apart.
bool SameFileTime(uint64_t a, uint64_t b) { return a / 10000000u == b / 10000000u; }
