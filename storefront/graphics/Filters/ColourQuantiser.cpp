// The colour histogram and the palette quantiser that splits the box of greatest variance.
#include "storefront/graphics/Filters/ColourQuantiser.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/blit/CPalette.h"

// The histogram has one counter per cell of a 64-by-64-by-64 grid, with index a·4096 + b·64 + c as
// used by Quantiser::Count.
ColourHistogram::ColourHistogram() : m_counts(64 * 64 * 64, 0) {}

void ColourHistogram::AddFrame(const CFrameInterface& frame)
{
    // A frame without pixels, or with fewer than 3 bytes per pixel, adds nothing. Otherwise
    // width×height pixels are read as one contiguous run, step bytes apart, and the first three
    // bytes of each are counted.
    uint32_t step = frame.GetBytesPerPixel();
    const uint8_t* p = frame.GetPixels();
    if (p == nullptr || step < 3)
        return;
    size_t n = static_cast<size_t>(frame.GetWidth()) * frame.GetHeight();
    for (size_t i = 0; i < n; ++i, p += step)
        Add(p[0], p[1], p[2]);
}

namespace {

// Moments are 64-bit: 32-bit sums of squares overflow past a few hundred thousand pixels.
struct Moments {
    uint64_t count = 0;
    uint64_t squares = 0;
    uint64_t sum[3] = {};

    // n is the cell's count and a, b, c are its grid levels. With levels of at most 63, a·a + b·b
    // + c·c is at most 11907, so the 32-bit product is exact.
    void AddCell(uint64_t n, uint32_t a, uint32_t b, uint32_t c)
    {
        count += n;
        squares += n * (a * a + b * b + c * c);
        sum[0] += n * a;
        sum[1] += n * b;
        sum[2] += n * c;
    }
    // Because moments are sums, subtracting a part from a whole gives the moments of the remaining
    // cells.
    Moments Minus(const Moments& o) const
    {
        Moments r;
        r.count = count - o.count;
        r.squares = squares - o.squares;
        for (int i = 0; i < 3; ++i)
            r.sum[i] = sum[i] - o.sum[i];
        return r;
    }
    // The result is the sum of squared distances from the box mean (count times the variance):
    // squares minus |sum|²/count. Rounding can make this slightly negative, so it is clamped to
    // zero.
    uint64_t Variance() const
    {
        if (count == 0)
            return 0;
        double mean = (static_cast<double>(sum[0]) * sum[0] + static_cast<double>(sum[1]) * sum[1] +
                       static_cast<double>(sum[2]) * sum[2]) / static_cast<double>(count);
        double v = static_cast<double>(squares) - mean;
        return v > 0 ? static_cast<uint64_t>(v) : 0;
    }
};

struct Box {
    // key orders the heap and holds the box's variance. It is set only for boxes that have been
    // split off.
    uint64_t key = 0;
    Moments m;
    uint32_t low[3] = {};
    uint32_t high[3] = {};

    // A box can be split while it spans more than one level on some axis.
    bool Splittable() const { return (high[0] - low[0]) + (high[1] - low[1]) + (high[2] - low[2]) != 0; }
};

class Quantiser {
public:
    explicit Quantiser(const ColourHistogram& h) : m_h(h) {}

    uint32_t Count(uint32_t a, uint32_t b, uint32_t c) const { return m_h.At(a * 4096 + b * 64 + c); }

    // Moments of the cells of box whose axis `axis` is at `level`.
    Moments Slice(const Box& box, int axis, uint32_t level) const
    {
        Moments m;
        uint32_t lo[3] = {box.low[0], box.low[1], box.low[2]};
        uint32_t hi[3] = {box.high[0], box.high[1], box.high[2]};
        // The chosen axis is pinned to one level while the other two keep the box's range.
        lo[axis] = hi[axis] = level;
        for (uint32_t a = lo[0]; a <= hi[0]; ++a)
            for (uint32_t b = lo[1]; b <= hi[1]; ++b)
                for (uint32_t c = lo[2]; c <= hi[2]; ++c)
                    if (uint32_t n = Count(a, b, c))
                        m.AddCell(n, a, b, c);
        return m;
    }

    Moments Whole(const Box& box) const
    {
        Moments m;
        for (uint32_t t = box.low[0]; t <= box.high[0]; ++t) {
            Moments s = Slice(box, 0, t);
            m.count += s.count;
            m.squares += s.squares;
            for (int i = 0; i < 3; ++i)
                m.sum[i] += s.sum[i];
        }
        return m;
    }

    // Each axis is tightened to its first and last non-empty slice. Later axes see the bounds
    // already tightened. An axis with no counts at all is left as it was.
    void Shrink(Box& box) const
    {
        for (int axis = 0; axis < 3; ++axis) {
            uint32_t lo = box.low[axis], hi = box.high[axis];
            uint32_t first = lo, last = hi;
            bool found = false;
            for (uint32_t t = lo; t <= hi && !found; ++t)
                if (Slice(box, axis, t).count != 0) {
                    first = t;
                    found = true;
                }
            if (!found)
                continue;
            // The loop counts down from hi to lo and can reach lo without unsigned wrap-around.
            for (uint32_t t = hi + 1; t-- > lo;)
                if (Slice(box, axis, t).count != 0) {
                    last = t;
                    break;
                }
            box.low[axis] = first;
            box.high[axis] = last;
        }
    }

private:
    const ColourHistogram& m_h;
};

// The heap is a 1-based max-heap of box pointers by key, with n as the last used index. The moving
// box sinks below any larger child.
void SiftDown(Box** heap, size_t n, size_t i)
{
    Box* moving = heap[i];
    for (;;) {
        size_t child = i * 2;
        if (child > n)
            break;
        if (child + 1 <= n && heap[child]->key < heap[child + 1]->key)
            ++child;
        if (moving->key >= heap[child]->key)
            break;
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = moving;
}

void SiftUp(Box** heap, size_t i)
{
    Box* moving = heap[i];
    while (i > 1 && heap[i / 2]->key < moving->key) {
        heap[i] = heap[i / 2];
        i /= 2;
    }
    heap[i] = moving;
}

}  // namespace

// entries must hold 3·maxColours bytes. The result is 0 on success, with count set to the number
// of boxes made, and 1 if allocation fails. A maxColours of 0 gives 0 with count 0.
uint32_t QuantisePalette(const ColourHistogram& histogram, uint32_t maxColours, uint8_t* entries, uint32_t& count)
{
    count = 0;
    if (maxColours == 0)
        return 0;
    std::unique_ptr<Box[]> boxes(new (std::nothrow) Box[maxColours]);
    std::unique_ptr<Box*[]> heap(new (std::nothrow) Box*[maxColours + 1]);
    if (boxes == nullptr || heap == nullptr)
        return 1;
    Quantiser q(histogram);
    Box& first = boxes[0];
    for (int i = 0; i < 3; ++i) {
        first.low[i] = 0;
        first.high[i] = 63;
    }
    q.Shrink(first);
    first.m = q.Whole(first);
    // The first box is the only one in the heap, so its key is never compared.
    first.key = 1;
    uint32_t made = 1;
    size_t heapSize = 0;
    if (first.Splittable())
        heap[++heapSize] = &first;

    // The loop takes the box of greatest variance each time. It ends when maxColours boxes exist
    // or no box can be split.
    while (made < maxColours && heapSize != 0) {
        Box& box = *heap[1];
        Box& upper = boxes[made++];
        uint64_t bestCost[3];
        uint32_t bestCut[3];
        for (int axis = 0; axis < 3; ++axis) {
            bestCost[axis] = std::numeric_limits<uint64_t>::max();
            bestCut[axis] = box.low[axis];
            Moments lower;
            // For each cut t, the lower part holds slices low through t, and the rest follows by
            // subtraction. The cost is the sum of both parts' squared deviations. An axis with no
            // extent keeps the maximum cost and so is not chosen over an axis that can be cut.
            for (uint32_t t = box.low[axis]; t < box.high[axis]; ++t) {
                Moments s = q.Slice(box, axis, t);
                lower.count += s.count;
                lower.squares += s.squares;
                for (int i = 0; i < 3; ++i)
                    lower.sum[i] += s.sum[i];
                uint64_t cost = lower.Variance() + box.m.Minus(lower).Variance();
                if (cost < bestCost[axis]) {
                    bestCost[axis] = cost;
                    bestCut[axis] = t;
                }
            }
        }
        int axis = 0;
        // On equal cost the lower-numbered axis wins.
        if (bestCost[1] < bestCost[0])
            axis = 1;
        if (bestCost[2] < bestCost[axis])
            axis = 2;
        Box old = box;
        Box lowerBox = old, upperBox = old;
        lowerBox.high[axis] = bestCut[axis];
        upperBox.low[axis] = bestCut[axis] + 1;
        q.Shrink(lowerBox);
        q.Shrink(upperBox);
        lowerBox.m = q.Whole(lowerBox);
        // Shrinking drops only empty slices, so the upper half's moments follow from the old box
        // minus the lower half's without a rescan.
        upperBox.m = old.m.Minus(lowerBox.m);
        lowerBox.key = lowerBox.m.Variance();
        upperBox.key = upperBox.m.Variance();
        // The lower half replaces the split box in its array slot and at the top of the heap, and
        // the upper half takes the next free slot.
        box = lowerBox;
        upper = upperBox;

        bool lowerSplits = box.Splittable(), upperSplits = upper.Splittable();
        // Halves that cannot split leave the heap. For example, when only the lower half can
        // split, it stays at the top and sinks, and a splittable upper half is appended and rises.
        if (!lowerSplits && !upperSplits) {
            heap[1] = heap[heapSize--];
            if (heapSize != 0)
                SiftDown(heap.get(), heapSize, 1);
        } else if (!lowerSplits) {
            heap[1] = &upper;
            SiftDown(heap.get(), heapSize, 1);
        } else if (!upperSplits) {
            SiftDown(heap.get(), heapSize, 1);
        } else {
            SiftDown(heap.get(), heapSize, 1);
            heap[++heapSize] = &upper;
            SiftUp(heap.get(), heapSize);
        }
    }

    for (uint32_t i = 0; i < made; ++i) {
        const Moments& m = boxes[i].m;
        for (int c = 0; c < 3; ++c)
            entries[i * 3 + c] = m.count == 0 ? 0 : static_cast<uint8_t>((m.count / 2 + m.sum[c] * 4) / m.count);
    }
    count = made;
    return 0;
}

uint32_t QuantiseInto(CPalette& palette, const ColourHistogram& histogram, uint32_t first, uint32_t count)
{
    palette.Create(CPalette::kColours);
    if (palette.table == nullptr)
        return 1;
    // All 768 bytes are cleared (256 entries of 3), so entries not filled by quantising stay zero.
    std::memset(palette.table, 0, 768);
    palette.SetEntry(255, 255, 255, 255);
    // A start of 256 or more leaves the cleared palette and reports success.
    if (first >= 256)
        return 0;
    // The count is cut to the entries left. For example, first 10 with count 300 quantises into
    // 246 entries.
    if (count > 256 - first)
        count = 256 - first;
    uint32_t made = 0;
    // The number of colours made is discarded, and only QuantisePalette's status is returned.
    return QuantisePalette(histogram, count, palette.table + first * 3, made);
}
