// A frame's compiled file made from its sheet in bounded steps, ahead of the frame's load, for a
// caller that must not hold a frame for a whole picture (the load then reads the compiled file).
#pragma once

#include <cstdint>
#include <memory>

#include "storefront/core/text/CRefString.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"

class CFileBuf;
class CFrame;

// The filters a sheet is compiled through: the depth filter of the target depth (dithering when the
// caller's chain dithers), then run-length coding when the caller's chain has it.
void BuildCompileFilters(LoadFilterChain& convert, const LoadFilterChain* filterChain, uint32_t depth);

class FrameCompileSteps {
public:
    // As CFrame::LoadByName takes them; the chain is copied.
    FrameCompileSteps(const char* folder, const char* name, const LoadFilterChain* filterChain, bool inCache,
                      uint32_t openFlags);
    ~FrameCompileSteps();
    FrameCompileSteps(const FrameCompileSteps&) = delete;
    FrameCompileSteps& operator=(const FrameCompileSteps&) = delete;

    // One step: the look at the files, the sheet's read, a band of its decoding, each filter, the compiled
    // file's encoding, its write. True once done: the compiled file is in place, was already, or
    // cannot be made this way (the frame's own load then does what it does without it).
    bool Step();
    // True while the compiled file is written on its worker: steps until then only look at it, so
    // a frame need take no more of them.
    bool IsWaitingOnDisk() const;

private:
    enum class Stage { kCheck, kRead, kDecode, kFilter, kEncode, kWrite, kDone };

    CRefString m_folder;
    CRefString m_name;
    LoadFilterChain m_chain;
    bool m_inCache;
    uint32_t m_openFlags;
    Stage m_stage = Stage::kCheck;
    CRefString m_compiled;
    CRefString m_sheet;
    uint64_t m_sheetTime = 0;
    std::unique_ptr<CFileBuf> m_source;
    std::unique_ptr<CFrame> m_frame;
    LoadFilterChain m_convert;
    const LoadFilter* m_nextFilter = nullptr;
    std::unique_ptr<LoadFilterSteps> m_filterSteps;
    std::unique_ptr<CFileBuf> m_encoded;
    std::unique_ptr<CacheFileWrite> m_write;
    // Reads the sheet in m_source into m_frame, so it is declared after both (and dropped first).
    std::unique_ptr<FrameSheetPixelSteps> m_sheetSteps;
    int32_t m_sheetX = 0;
    int32_t m_sheetY = 0;
};

