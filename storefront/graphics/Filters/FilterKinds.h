// Makers of the concrete load filters, and helpers the filter families share.
#pragma once

#include <cstdint>

class CFrame;
class CFrameInterface;
class LoadFilter;

LoadFilter* NewSimpleFilter(uint32_t kind);  // kinds 2 to 7
LoadFilter* NewQuantiseFilter();             // kind 10
LoadFilter* NewRunLengthFilter(uint32_t mode);
LoadFilter* NewDepthFilter(uint32_t targetDepth, bool dither);

// Redraws a plain frame at another depth through the "Normal" registry, keeping its position;
// false (the frame unchanged) when the registry has no routine for the pair or memory runs out.
bool RedrawAtDepth(CFrame& frame, uint32_t bitsPerPixel);
// The frame as a CFrame when it is one, else null.
CFrame* AsCFrame(CFrameInterface& frame);
