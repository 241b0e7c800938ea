// The frame library: entries by image name, frames from their object files and compiled sheets.
#include "storefront/graphics/Library/CFrameLibrary.h"

#include <new>

#include "storefront/core/files/DiskPaths.h"
#include "storefront/graphics/Library/LibraryItemCursors.h"
#include "storefront/graphics/CStandAloneFrame.h"
#include "storefront/graphics/FrameCompileSteps.h"

// A null class function falls back to stand-alone frames. The chosen function is called on each
// load to give the class of the frame made.
CFrameLibrary::CFrameLibrary(CClassInfo* (*frameClass)())
    : CResourceList<CFrame>("TGA", "Frames"),
      m_FrameClass(frameClass != nullptr ? frameClass : &CStandAloneFrame::GetStaticClassInfo)
{
    SetFallbackSuffix("Frame");
}

CFrameLibrary& GetFrameLibrary()
{
    static CFrameLibrary library;
    return library;
}

CFrame* CFrameLibrary::GetFrameByName(const char* name)
{
    const int32_t index = FindIndexByName(CRefString(name), -1);
    return index >= 0 ? GetFrameByIndex(static_cast<uint32_t>(index)) : nullptr;
}

void CFrameLibrary::SetLoadFilters(const LoadFilterChain& chain)
{
    // Replaces the chain rather than appending to it: the old chain is emptied before the copy.
    m_Chain.Empty();
    chain.CopyTo(m_Chain);
    m_FiltersSet = true;
}

CObject* CFrameLibrary::LoadFile(const char* folderPart, const char* fileName, CObject** outObject)
{
    // The default frame chain is taken lazily, at the first load made while no chain is set.
    if (!m_FiltersSet)
        SetLoadFilters(*BuildFrameLoadFilterChain());
    // Each load runs its own copy: loaders may reshape the chain they are given.
    LoadFilterChain chain;
    m_Chain.CopyTo(chain);
    CFrame* frame = LoadFrameObject(folderPart, fileName, &chain, true, 0, m_FrameClass());
    // outObject receives the same pointer that the method returns.
    if (outObject != nullptr)
        *outObject = frame;
    return frame;
}

void CFrameLibrary::GetFileOfEntry(uint32_t i, CRefString& outPath) const
{
    const char* name = GetItemName(i);
    MakePath(outPath, GetBaseFolder().c_str(), name != nullptr ? name : "");
    // The path is the base folder joined with the entry's name, plus ".txt". A missing name is
    // treated as empty.
    outPath += ".txt";
}

CursorFactory CFrameLibrary::GetCursorFactory() const
{
    return [](CItemTreeSource* source, uint32_t index) -> CLoadableInterface* {
        return new (std::nothrow) CFrameItemCursor(source, index);
    };
}

std::unique_ptr<FrameCompileSteps> CFrameLibrary::CompileEntrySteps(uint32_t i)
{
    const char* name = GetItemName(i);
    if (i >= GetCount() || name == nullptr)
        return nullptr;
    if (!m_FiltersSet)
        SetLoadFilters(*BuildFrameLoadFilterChain());
    // The folder and file name the entry's load (CResourceListBase::LoadEntry) takes.
    CRefString path;
    MakePath(path, GetBaseFolder().c_str(), name);
    const char* text = path.c_str();
    const char* file = GetFileNamePart(text);
    // The folder part stops before the separator that comes ahead of the file name, hence the -1.
    // A name with no folder gives an empty folder. For example, "Frames/Icons/Star" splits into
    // "Frames/Icons" and "Star".
    const CRefString folder = file != text ? CRefString(text, static_cast<uint32_t>(file - text - 1)) : CRefString("");
    // The compile takes the library's own chain by pointer, whereas LoadFile gives each load its
    // own copy.
    return std::make_unique<FrameCompileSteps>(folder.c_str(), file, &m_Chain, true, 0);
}

bool CFrameLibrary::StepEntryLoad(uint32_t i, std::unique_ptr<FrameCompileSteps>& compiling, bool& waitingOnDisk)
{
    waitingOnDisk = false;
    // There is nothing to do for an index past the end or for an entry that is already loaded.
    if (i >= GetCount() || IsItemLoaded(i))
        return true;
    if (!compiling)
        compiling = CompileEntrySteps(i);
    // A false result from Step means the compile is not finished, so the caller keeps `compiling`
    // and calls again. A null compile goes straight to the load.
    if (compiling && !compiling->Step()) {
        waitingOnDisk = compiling->IsWaitingOnDisk();
        return false;
    }
    // The finished compile is dropped first. GetFrameByIndex then loads the entry, and true is
    // answered whether that load succeeds or not.
    compiling.reset();
    (void)GetFrameByIndex(i);
    return true;
}
