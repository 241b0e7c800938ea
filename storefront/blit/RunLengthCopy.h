// Whole-row decoders of 16-bit two-plane run-length frames at full strength, in line, per instruction set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/RunLengthPlanes.h"

namespace RunLengthCopy {

// The opaque plane's rows sr.y1 .. into d at dr (which takes whole rows: RunLength::TakesWholeRows),
// each row followed by the edge plane's row when edge and coverage are given. Opaque runs are copied
// and filled with no call per run (the copy and store span families' bytes), edge runs blended at each
// pixel's coverage (the four-lane coverage families' bytes). A run that would cross the row's end is
// cut there.
void WholeRows16Sse2(const RunLength::Plane& opaque, const RunLength::Plane* edge, const RunLength::Plane* coverage,
                     const Rect& sr, const PixelView* d, const Rect& dr);
void WholeRows16Avx2(const RunLength::Plane& opaque, const RunLength::Plane* edge, const RunLength::Plane* coverage,
                     const Rect& sr, const PixelView* d, const Rect& dr);

// A two-plane 16-bit frame's runs decoded once: where each run lands, how long it is, and where its values
// and coverage lie in the planes (offsets, not pointers, so it is drawn with the same frame's view).
// Drawing whole rows, at full strength or blended at the registry's level, then walks no codes; the
// lane groups and the joined copy runs keep copies of the values, so the frame drops this whenever its
// codes change. Edge runs are kept as lane groups where they
// fit: eight pixels' values, coverage and step (the four-lane step for a run's first 4 x (n / 4) pixels,
// the plain blend for the rest, as the span families do), either one window of eight pixels of a run or
// two windows of four holding two short runs, blended in one step. A window's pixels outside its runs
// are written back as read, so only a run near the row's end (no room for its window) is drawn alone.
class DecodedRuns16 {
public:
    // Null unless the view is a sized 16-bit two-plane frame.
    static std::unique_ptr<DecodedRuns16> Build(const PixelView& source);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // How many draws took these runs: the same pixels come from the codes, so only this tells the
    // quick path apart from the walk.
    uint64_t DrawCount() const { return m_draws; }

    // The source rows sr.y1 .. of the frame this was built from into d at dr (whole rows:
    // RunLength::TakesWholeRows), the bytes of WholeRows16Sse2 / WholeRows16Avx2.
    void DrawSse2(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr) const;
    void DrawAvx2(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr) const;
    // The same rows blended at a level below full strength (the registry's, 0-255; g_CurrentAlphaRow
    // must be its alpha row for the call): the bytes of the four-lane table decoder, families 21 and 22
    // on the opaque plane, 23 and 24 on the edge plane. Each row's opaque runs go first, then its edge
    // runs, as plane after plane would give them.
    void DrawBlendSse2(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr, uint32_t level) const;
    void DrawBlendAvx2(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr, uint32_t level) const;

    struct Run {
        uint16_t x = 0;
        uint16_t n = 0;
        uint32_t literal = 0;  // 1: values at `source` in the plane; 0: `source` is the repeated value
        uint32_t source = 0;
        uint32_t coverage = 0;  // edge runs: the coverage bytes' offset
    };
    enum Shape : uint16_t { kOneFour, kTwoFours, kEight };
    struct Lanes {
        uint16_t value[8];
        uint16_t weight[8];
        uint16_t quad[8];  // 0xFFFF where the lane takes the four-lane step
        uint16_t keep[8];  // 0xFFFF where the lane lies outside the runs (written back as read)
        uint16_t repeated[8];  // 0xFFFF where the lane's run is a repeat run (its groups blend at row[c])
        uint16_t x[2];     // the windows' first pixels
        uint16_t shape;
        uint16_t anyQuad;
    };
    struct Row {
        uint32_t firstRun = 0;
        uint32_t opaqueRuns = 0;
        uint32_t edgeRuns = 0;  // drawn one by one, after the opaque runs
        uint32_t firstLanes = 0;
        uint32_t lanes = 0;
        uint32_t firstCopy = 0;  // the row's copy runs (m_copies)
        uint32_t copies = 0;
    };

private:
    template <bool Avx2>
    void Draw(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr) const;
    // Fills m_copies (and m_copyRows) from m_runs; `plane` is the opaque plane the runs point into.
    void JoinCopies(const uint8_t* plane);
    template <bool Avx2>
    void DrawBlend(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr, uint32_t level) const;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<Run> m_runs;
    std::vector<Row> m_rows;
    std::vector<Lanes> m_lanes;
    bool m_opaqueOnly = false;        // no edge runs anywhere
    // The opaque runs as full-strength draws copy them: runs that touch in a row joined into one, and
    // every literal's values in m_copyValues (a copy needs no run boundaries; a blend groups each run's
    // pixels by four, so blends take m_runs).
    std::vector<Run> m_copies;
    std::vector<uint8_t> m_copyValues;
    std::vector<uint16_t> m_copyRows;  // when opaque only: each copy run's source row
    mutable uint64_t m_draws = 0;
};

} // namespace RunLengthCopy
