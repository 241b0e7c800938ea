// The pixel filters that run over a freshly loaded frame, and the chain that keeps them in kind order.
#pragma once

#include <cstdint>
#include <memory>

#include "storefront/blit/Rect.h"

class CFrameInterface;

// Filter kinds. 9 and 12 are only requests: they are stored as 8 and 11.
enum LoadFilterKind : uint32_t {
    kFilterChainHead = 0,
    kFilterCentreHotSpot = 2,
    kFilterAlphaThreshold = 3,
    kFilterBlackBias = 4,
    kFilterDarkToTransparent = 5,
    kFilterCropToOpaque = 6,
    kFilterUnpremultiply = 7,
    kFilterRunLength = 8,
    kFilterRunLengthSplit = 9,
    kFilterQuantise = 10,
    kFilterDepth = 11,
    kFilterDepthDither = 12,
};

// A filter's work on one frame taken a step at a time: Continue until it answers true leaves the
// frame as Apply over the whole frame does.
class LoadFilterSteps {
public:
    virtual ~LoadFilterSteps() = default;
    virtual bool Continue() = 0;
};

class LoadFilter {
public:
    explicit LoadFilter(uint32_t kind) : m_kind(kind) {}
    // Deletes the rest of the chain after this filter as well.
    virtual ~LoadFilter();
    LoadFilter(const LoadFilter&) = delete;
    LoadFilter& operator=(const LoadFilter&) = delete;

    // Null when out of memory.
    virtual LoadFilter* Clone() const = 0;
    virtual bool Apply(CFrameInterface& frame, const Rect& rect) = 0;
    // Depth-conversion filters answer whether they dither.
    virtual bool Dithers() const { return false; }
    // The filter's work on the whole frame in steps, for a caller that must not hold a frame for a
    // whole picture; null when the work is short or not taken in steps (the caller applies it).
    virtual std::unique_ptr<LoadFilterSteps> StepsFor(CFrameInterface& frame)
    {
        (void)frame;
        return nullptr;
    }

    uint32_t GetKind() const { return m_kind; }
    LoadFilter* GetNext() const { return m_next; }
    // The first depth-conversion filter after this one decides; else this one's own depth when
    // set; else the display depth.
    int32_t GetTargetDepth() const;
    // The depth-conversion filter after this one that dithers, if any.
    bool IsDitheredLater() const;

protected:
    friend class LoadFilterChain;
    // Deletes every filter after this one.
    void DeleteRest();
    LoadFilter* m_next = nullptr;
    uint32_t m_kind;
    int32_t m_targetDepth = -1;
    uint32_t m_locked = 0;
};

class LoadFilterChain : public LoadFilter {
public:
    LoadFilterChain() : LoadFilter(kFilterChainHead) {}
    LoadFilter* Clone() const override;
    // The head does nothing itself.
    bool Apply(CFrameInterface&, const Rect&) override { return true; }

    [[nodiscard]] bool Add(uint32_t kind);
    // Takes the filter; false (the caller keeps it) when locked or the kind is already present.
    [[nodiscard]] bool Insert(LoadFilter* filter);
    bool Remove(uint32_t kind);
    bool Contains(uint32_t kind) const { return Find(kind) != nullptr; }
    LoadFilter* Find(uint32_t kind) const;
    // Every filter runs even after a failure; the answer is the AND of theirs.
    bool Apply(CFrameInterface& frame);
    void CopyTo(LoadFilterChain& other) const;
    void Empty();
    void SetLocked(bool locked) { m_locked = locked ? 1 : 0; }
    void SetTargetDepth(int32_t bits) { m_targetDepth = bits; }
    // Whether the chain's depth conversion dithers.
    bool Dithers() const override { return IsDitheredLater(); }
};

// The process-wide default chains, emptied and refilled on every call.
LoadFilterChain* BuildFrameLoadFilterChain();
LoadFilterChain* BuildSequenceLoadFilterChain();

// Fills from runs of equal pixels are written only for runs longer than this (8 by default; 64 turns
// fills off).
uint32_t GetMinimumFillLength();
void SetMinimumFillLength(uint32_t length);
