// A library frame copied to another size for the catalogue's pictures and radio marks.
#pragma once

#include <cstdint>
#include <memory>

class CFrameInterface;

// A new frame of the given size at the display depth holding the source resampled; null for no
// source or an empty size.
std::unique_ptr<CFrameInterface> RescaledFrameCopy(const CFrameInterface* source, int32_t width, int32_t height);
