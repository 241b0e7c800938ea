// The load-filter chain: kind-ordered insertion, removal, copying, running and the default chains.
#include "storefront/graphics/Filters/LoadFilter.h"

#include <new>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/FilterKinds.h"

namespace {

// Defaults to 8.
uint32_t s_minimumFillLength = 8;

}  // namespace

uint32_t GetMinimumFillLength() { return s_minimumFillLength; }
void SetMinimumFillLength(uint32_t length) { s_minimumFillLength = length; }

// Iterative, so that a long chain does not recurse once per filter.
void LoadFilter::DeleteRest()
{
    // Each filter is unlinked before it is deleted, so its own destructor finds no chain to
    // delete.
    LoadFilter* next = m_next;
    m_next = nullptr;
    while (next != nullptr) {
        LoadFilter* after = next->m_next;
        next->m_next = nullptr;
        delete next;
        next = after;
    }
}

// A filter removed alone has been unlinked first, so it takes nothing with it.
LoadFilter::~LoadFilter() { DeleteRest(); }

int32_t LoadFilter::GetTargetDepth() const
{
    // The first depth filter downstream wins over the filter's own depth.
    for (const LoadFilter* f = m_next; f != nullptr; f = f->m_next)
        if (f->m_kind == kFilterDepth)
            return f->m_targetDepth;
    if (m_targetDepth > 0)
        return m_targetDepth;
    return static_cast<int32_t>(GetDisplayBitDepth());
}

bool LoadFilter::IsDitheredLater() const
{
    for (const LoadFilter* f = m_next; f != nullptr; f = f->m_next)
        if (f->m_kind == kFilterDepth)
            return f->Dithers();
    return false;
}

LoadFilter* LoadFilterChain::Clone() const
{
    // The lock is not copied; the copy starts unlocked.
    auto* copy = new (std::nothrow) LoadFilterChain;
    if (copy == nullptr)
        return nullptr;
    copy->m_targetDepth = m_targetDepth;
    CopyTo(*copy);
    return copy;
}

LoadFilter* LoadFilterChain::Find(uint32_t kind) const
{
    for (LoadFilter* f = m_next; f != nullptr; f = f->m_next)
        if (f->m_kind == kind)
            return f;
    return nullptr;
}

bool LoadFilterChain::Insert(LoadFilter* filter)
{
    if (filter == nullptr || m_locked != 0 || Contains(filter->m_kind))
        return false;
    LoadFilter* at = this;
    // The new filter goes after every filter whose kind is not greater than its own, which keeps
    // kinds in ascending order.
    while (at->m_next != nullptr && at->m_next->m_kind <= filter->m_kind)
        at = at->m_next;
    filter->m_next = at->m_next;
    at->m_next = filter;
    return true;
}

bool LoadFilterChain::Add(uint32_t kind)
{
    // Only kinds 2 to 12 can be added.
    if (m_locked != 0 || kind < 2 || kind > 12)
        return false;
    // The requests 9 and 12 are stored as 8 and 11, so a chain holds at most one run-length filter
    // and one depth filter.
    uint32_t stored = kind == kFilterRunLengthSplit ? kFilterRunLength : (kind == kFilterDepthDither ? kFilterDepth : kind);
    if (Contains(stored))
        return false;
    LoadFilter* filter = nullptr;
    switch (kind) {
    // The mode depends on any depth filter already in the chain, so the depth filter must be added
    // first, as both default chains do.
    case kFilterRunLength: filter = NewRunLengthFilter(GetTargetDepth() == 8 ? 0 : 1); break;
    case kFilterRunLengthSplit: filter = NewRunLengthFilter(1); break;
    case kFilterQuantise: filter = NewQuantiseFilter(); break;
    case kFilterDepth: filter = NewDepthFilter(GetDisplayBitDepth(), false); break;
    case kFilterDepthDither: filter = NewDepthFilter(GetDisplayBitDepth(), true); break;
    default: filter = NewSimpleFilter(kind); break;
    }
    if (filter == nullptr)
        return false;
    if (!Insert(filter)) {
        delete filter;
        return false;
    }
    // Adding black bias also adds unpremultiply unless the target depth is 8; a failure of that
    // second add is ignored.
    if (kind == kFilterBlackBias && GetTargetDepth() != 8)
        (void)Add(kFilterUnpremultiply);
    return true;
}

bool LoadFilterChain::Remove(uint32_t kind)
{
    if (m_locked != 0)
        return false;
    for (LoadFilter* at = this; at->m_next != nullptr; at = at->m_next) {
        LoadFilter* f = at->m_next;
        if (f->m_kind != kind)
            continue;
        at->m_next = f->m_next;
        // The filter is unlinked before deletion so that the filters after it survive.
        f->m_next = nullptr;
        delete f;
        return true;
    }
    return false;
}

bool LoadFilterChain::Apply(CFrameInterface& frame)
{
    Rect rect{0, 0, static_cast<int32_t>(frame.GetWidth()), static_cast<int32_t>(frame.GetHeight())};
    bool all = true;
    for (LoadFilter* f = this; f != nullptr; f = f->m_next)
        all = f->Apply(frame, rect) && all;
    return all;
}

void LoadFilterChain::CopyTo(LoadFilterChain& other) const
{
    for (const LoadFilter* f = m_next; f != nullptr; f = f->m_next) {
        // Filters the other chain already has are kept, not replaced.
        if (other.Contains(f->m_kind))
            continue;
        LoadFilter* copy = f->Clone();
        // A copy the other chain refuses, for example because it is locked, is deleted.
        if (copy != nullptr && !other.Insert(copy))
            delete copy;
    }
}

void LoadFilterChain::Empty() { DeleteRest(); }

namespace {

LoadFilterChain& FrameChain()
{
    static LoadFilterChain chain;
    return chain;
}

LoadFilterChain& SequenceChain()
{
    static LoadFilterChain chain;
    return chain;
}

}  // namespace

LoadFilterChain* BuildFrameLoadFilterChain()
{
    LoadFilterChain& chain = FrameChain();
    // Refilling deletes the previous filters, so pointers into an earlier build stop being valid.
    chain.Empty();
    (void)chain.Add(kFilterAlphaThreshold);
    (void)chain.Add(kFilterCropToOpaque);
    (void)chain.Add(kFilterUnpremultiply);
    (void)chain.Add(GetDisplayBitDepth() == 8 ? kFilterDepth : kFilterDepthDither);
    (void)chain.Add(kFilterRunLength);
    return &chain;
}

LoadFilterChain* BuildSequenceLoadFilterChain()
{
    LoadFilterChain& chain = SequenceChain();
    chain.Empty();
    (void)chain.Add(kFilterAlphaThreshold);
    (void)chain.Add(kFilterCropToOpaque);
    (void)chain.Add(kFilterUnpremultiply);
    (void)chain.Add(kFilterDepth);
    (void)chain.Add(kFilterRunLength);
    return &chain;
}
