// Load filter kind 10: gives a frame that carries a palette the quantised palette of its own pixels.
#include <memory>
#include <new>

#include "storefront/graphics/CFrame.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/Filters/ColourQuantiser.h"
#include "storefront/graphics/Filters/FilterKinds.h"
#include "storefront/graphics/Filters/LoadFilter.h"

namespace {

// A load filter that rebuilds the palette of a palette-carrying CFrame from that frame's own
// pixels; any other frame passes through untouched and still counts as success.
class QuantiseFilter : public LoadFilter {
public:
    QuantiseFilter() : LoadFilter(kFilterQuantise) {}
    LoadFilter* Clone() const override
    {
        // The nothrow allocation makes Clone return null instead of throwing when memory runs out;
        // a successful copy also carries the target depth over.
        auto* copy = new (std::nothrow) QuantiseFilter;
        if (copy != nullptr)
            copy->m_targetDepth = m_targetDepth;
        return copy;
    }
    bool Apply(CFrameInterface& frame, const Rect&) override
    {
        CFrame* f = AsCFrame(frame);
        CPalette* palette = f != nullptr ? f->GetPalette() : nullptr;
        // A frame without a palette, and a failed histogram allocation, both report success, so
        // neither fails the load.
        if (palette == nullptr)
            return true;
        auto histogram = std::unique_ptr<ColourHistogram>(new (std::nothrow) ColourHistogram);
        if (histogram == nullptr)
            return true;
        histogram->AddFrame(*f);
        (void)QuantiseInto(*palette, *histogram, 1, 254);
        return true;
    }
};

}  // namespace

LoadFilter* NewQuantiseFilter() { return new (std::nothrow) QuantiseFilter; }
