// The frames that picture and image-button controls show: the library frame itself when it has the
// wanted size, else a rescaled copy that the control owns.
#pragma once

#include <cstdint>
#include <memory>

class CFrameInterface;

// The frame to show at (width, height): the source when its size matches, else a rescaled copy
// made into copy (the source itself when no copy can be made). The previous copy is freed here, so
// the caller hands the answer to its widget at once, before anything draws. Null for no source.
CFrameInterface* FrameAtSize(CFrameInterface* source, int32_t width, int32_t height,
                             std::unique_ptr<CFrameInterface>& copy);
