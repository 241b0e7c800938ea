// The compiled file of a frame made from its sheet a step at a time, and the filters both this and
// the frame's own load compile through.
#include "storefront/graphics/FrameCompileSteps.h"

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/FilterKinds.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/ImageFormats/CacheSeal.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ResourcePaths.h"

namespace {

// A 1,024-pixel-wide JPEG sheet decodes a band this tall in about a millisecond on a quiet core.
constexpr uint32_t kSheetRowsPerStep = 64;

}  // namespace

void BuildCompileFilters(LoadFilterChain& convert, const LoadFilterChain* filterChain, uint32_t depth)
{
    const bool dither = filterChain != nullptr && filterChain->Dithers();
    LoadFilter* depthFilter = NewDepthFilter(depth, dither);
    if (depthFilter != nullptr && !convert.Insert(depthFilter))
        delete depthFilter;
    if (filterChain != nullptr && filterChain->Contains(kFilterRunLength))
        (void)convert.Add(kFilterRunLength);
}

FrameCompileSteps::FrameCompileSteps(const char* folder, const char* name, const LoadFilterChain* filterChain,
                                     bool inCache, uint32_t openFlags)
    : m_folder(folder != nullptr ? folder : ""), m_name(name != nullptr ? name : ""), m_inCache(inCache),
      m_openFlags(openFlags)
{
    if (filterChain != nullptr)
        filterChain->CopyTo(m_chain);
    else
        m_stage = Stage::kDone;
}

FrameCompileSteps::~FrameCompileSteps() = default;

bool FrameCompileSteps::IsWaitingOnDisk() const { return m_write && !m_write->IsDone(); }

bool FrameCompileSteps::Step()
{
    switch (m_stage) {
    case Stage::kCheck: {
        m_stage = Stage::kDone;
        const auto depth = static_cast<uint32_t>(m_chain.GetTargetDepth());
        m_compiled = CompiledFramePath(m_folder.c_str(), m_name.c_str(), m_inCache, depth);
        if (m_compiled.IsEmpty())
            break;
        m_sheet = FrameSheetPath(m_folder.c_str(), m_name.c_str());
        m_sheetTime = VfsGetFileTime(m_sheet.c_str(), m_openFlags, kFileTimeWrite);
        // A compiled file of the sheet's time is the load's to judge (it rebuilds a damaged one).
        if (CFileBuf::Exists(m_compiled.c_str(), m_openFlags) &&
            SameFileTime(VfsGetFileTime(m_compiled.c_str(), m_openFlags, kFileTimeWrite), m_sheetTime))
            break;
        BuildCompileFilters(m_convert, &m_chain, depth);
        m_stage = Stage::kRead;
        break;
    }
    case Stage::kRead:
        m_source = std::make_unique<CFileBuf>();
        m_stage = m_source->Open(m_sheet.c_str(), m_openFlags | kFileRead | kFileWholeInMemory) ? Stage::kDecode
                                                                                                 : Stage::kDone;
        break;
    case Stage::kDecode: {
        if (!m_sheetSteps) {
            m_frame = std::make_unique<CFrame>();
            // A sheet that does not read whole is the load's to rebuild from its source picture.
            if (!BeginFrameSheetFile(*m_source, UnsealedSheet::Refused, m_sheetX, m_sheetY)) {
                m_source.reset();
                m_stage = Stage::kDone;
                break;
            }
            m_sheetSteps = std::make_unique<FrameSheetPixelSteps>(*m_frame, *m_source);
        }
        if (!m_sheetSteps->Step(kSheetRowsPerStep))
            break;
        const bool read = m_sheetSteps->Succeeded();
        m_sheetSteps.reset();
        m_source.reset();
        m_frame->SetPosition(m_sheetX, m_sheetY);
        m_stage = read ? Stage::kFilter : Stage::kDone;
        m_nextFilter = m_convert.GetNext();
        break;
    }
    case Stage::kFilter:
        if (m_nextFilter != nullptr) {
            // A long filter goes a part a step; the others whole, in their step.
            LoadFilter* filter = const_cast<LoadFilter*>(m_nextFilter);
            if (m_filterSteps == nullptr) m_filterSteps = filter->StepsFor(*m_frame);
            if (m_filterSteps == nullptr) {
                const Rect whole{0, 0, static_cast<int32_t>(m_frame->GetWidth()), static_cast<int32_t>(m_frame->GetHeight())};
                (void)filter->Apply(*m_frame, whole);
            } else if (!m_filterSteps->Continue()) {
                break;
            }
            m_filterSteps.reset();
            m_nextFilter = m_nextFilter->GetNext();
        }
        if (m_nextFilter == nullptr)
            m_stage = Stage::kEncode;
        break;
    case Stage::kEncode:
        m_encoded = std::make_unique<CFileBuf>();
        m_stage = OpenMemoryFile(*m_encoded) && m_frame->WriteFrameFile(*m_encoded) && AppendCacheSeal(*m_encoded)
                      ? Stage::kWrite
                      : Stage::kDone;
        m_frame.reset();
        break;
    case Stage::kWrite:
        if (m_write) {
            if (m_write->Poll()) {
                m_write.reset();
                m_stage = Stage::kDone;
            }
            break;
        }
        m_write = CacheFileWrite::Start(m_compiled.c_str(), m_openFlags, *m_encoded, m_sheetTime);
        if (m_write) {
            m_encoded.reset();
            break;
        }
        // Nothing is left unless the whole file was written, as the load writes it.
        if (CopyMemoryFileToPath(*m_encoded, m_compiled.c_str(), m_openFlags | kFileMakeFolders))
            (void)VfsSetFileTime(m_compiled.c_str(), m_sheetTime, m_openFlags, kFileTimeWrite);
        m_encoded.reset();
        m_stage = Stage::kDone;
        break;
    case Stage::kDone:
        break;
    }
    return m_stage == Stage::kDone;
}
