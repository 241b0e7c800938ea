// The library of named frames: one entry per TGA file below its folder (or per compiled sheet under
// "Cache" when the folder holds none), each frame loaded from its sheet on first use.
#pragma once

#include <cstdint>
#include <memory>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/object/CResourceList.h"

class FrameCompileSteps;

class CFrameLibrary : public CResourceList<CFrame> {
public:
    // Frames are made of the given class (stand-alone frames unless said otherwise).
    explicit CFrameLibrary(CClassInfo* (*frameClass)() = nullptr);

    // A bad index selects entry 0; null for an empty library or a frame that did not load.
    CFrame* GetFrameByIndex(uint32_t index) { return GetRecord(index); }
    // Null when no frame has that name.
    CFrame* GetFrameByName(const char* name);
    // Frames loaded from now on run a copy of this chain (the default frame chain until set).
    void SetLoadFilters(const LoadFilterChain& chain);
    bool HasLoadFilters() const { return m_FiltersSet; }
    const LoadFilterChain& GetLoadFilters() const { return m_Chain; }
    // Back to the default frame chain, taken again at the next load.
    void ResetLoadFilters()
    {
        m_Chain.Empty();
        m_FiltersSet = false;
    }
    // Makes preview handles (CFrameItemCursor) over its entries.
    CursorFactory GetCursorFactory() const override;

    // Entry i's compiled file made ahead of its load, in bounded steps, from the paths and filters its
    // load takes (its load then reads that file); null for an index past the end.
    std::unique_ptr<FrameCompileSteps> CompileEntrySteps(uint32_t i);
    // One step of entry i's load made ready ahead: a step of its compiled file (`compiling` holds
    // the making, begun when null), then the load, which judges that file as any load does. True
    // once the entry is loaded or failed to; waitingOnDisk tells a step that left a write on its
    // worker.
    bool StepEntryLoad(uint32_t i, std::unique_ptr<FrameCompileSteps>& compiling, bool& waitingOnDisk);

    CObject* LoadFile(const char* folderPart, const char* fileName, CObject** outObject) override;
    // The frame's object file, beside its image: <folder>/<name>.txt.
    void GetFileOfEntry(uint32_t i, CRefString& outPath) const override;

private:
    LoadFilterChain m_Chain;
    CClassInfo* (*m_FrameClass)();
    bool m_FiltersSet = false;
};

// The process-wide frame library ("Frames"), made on first use.
CFrameLibrary& GetFrameLibrary();
