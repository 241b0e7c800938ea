// Every form of the row comparisons answers the plain form's counts: widths 1 to 17 (a whole wide
// group and one more, every tail) and longer rows, rows starting at odd offsets, one or two differing pixels at
// every place, rows that differ nowhere, and the presenter's use of them on a wide frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/FrameChanges.h"
#include "platform/sdl/RowScan.h"

namespace {

using platform::RowScan;
using platform::RowScanForm;

struct FormCase {
    const char* name;
    RowScanForm form;
};

const FormCase kForms[] = {{"plain", RowScanForm::Plain}, {"sse2", RowScanForm::Sse2}, {"avx2", RowScanForm::Avx2}};

// The place of each difference: -1 for none.
struct Change {
    int first, second;
};

TEST(RowScan, EveryFormCountsAsThePlainOne) {
    const RowScan plain = platform::rowScanIn(RowScanForm::Plain);
    for (const FormCase& f : kForms) {
        if (!platform::rowScanFormAvailable(f.form)) continue;
        const RowScan scan = platform::rowScanIn(f.form);
        std::vector<int> widths;
        for (int w = 1; w <= 17; ++w) widths.push_back(w);
        // Past the 32-pixel stretches of the wide form and its look-ahead from the row's end.
        for (int w : {31, 32, 33, 64, 65, 287, 288, 289, 333, 640}) widths.push_back(w);
        for (const int w : widths)
            for (int offset = 0; offset < 8; ++offset) {
                std::vector<Change> changes{{-1, -1}};
                // Every place in short rows; in long ones a stride that still lands on both ends.
                std::vector<int> places;
                for (int i = 0; i < w; i += w <= 40 ? 1 : 7) places.push_back(i);
                if (places.back() != w - 1) places.push_back(w - 1);
                for (const int i : places) {
                    changes.push_back({i, -1});
                    changes.push_back({i, w - 1 - i / 2});
                }
                for (const Change& c : changes) {
                    // Different offsets for the two rows: neither start is aligned with the other.
                    std::vector<uint32_t> a(static_cast<size_t>(w + offset)), b(static_cast<size_t>(w + 7 - offset));
                    uint32_t* ra = a.data() + offset;
                    uint32_t* rb = b.data() + 7 - offset;
                    for (int i = 0; i < w; ++i) ra[i] = rb[i] = 0xFF000000u | static_cast<uint32_t>(i * 77);
                    // Each byte of a pixel in turn, so a difference in any byte counts.
                    if (c.first >= 0) rb[c.first] ^= 1u << (8 * (c.first % 4));
                    if (c.second >= 0) rb[c.second] ^= 0x80u << (8 * (c.second % 4));
                    const std::string where = std::string(f.name) + " width " + std::to_string(w) + " offset " +
                                              std::to_string(offset) + " changes " + std::to_string(c.first) + "," +
                                              std::to_string(c.second);
                    const size_t n = static_cast<size_t>(w);
                    const size_t wantPrefix = plain.equalPrefix(ra, rb, n);
                    const size_t wantSuffix = plain.equalSuffix(ra, rb, n);
                    EXPECT_EQ(scan.equalPrefix(ra, rb, n), wantPrefix) << where;
                    EXPECT_EQ(scan.equalSuffix(ra, rb, n), wantSuffix) << where;
                    // The plain form itself: the first and last difference, or the whole row.
                    if (c.first < 0) {
                        EXPECT_EQ(wantPrefix, n) << where;
                        EXPECT_EQ(wantSuffix, n) << where;
                    } else {
                        const int last = std::max(c.first, c.second);
                        EXPECT_EQ(wantPrefix, static_cast<size_t>(std::min(c.first, c.second < 0 ? w : c.second)))
                            << where;
                        EXPECT_EQ(wantSuffix, static_cast<size_t>(w - 1 - last)) << where;
                    }
                }
            }
    }
}

TEST(RowScan, AnEmptyRowIsAllEqual) {
    const uint32_t p = 0;
    for (const FormCase& f : kForms) {
        const RowScan scan = platform::rowScanIn(f.form);
        EXPECT_EQ(scan.equalPrefix(&p, &p, 0), 0u) << f.name;
        EXPECT_EQ(scan.equalSuffix(&p, &p, 0), 0u) << f.name;
    }
}

// The presenter narrows each changed row of a wide frame to the columns between its first and
// last difference, whatever form counts them.
TEST(RowScan, FrameChangesNarrowWideRowsToTheirChangedColumns) {
    constexpr int kW = 100, kH = 6;
    std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH, 0xFF102030u);
    platform::FrameChanges changes;
    ASSERT_EQ(changes.update(frame.data(), kW, kH, kW * 4).size(), 1u);
    frame[2 * kW + 37] ^= 0x00010000u;
    frame[3 * kW + 41] ^= 0x01000000u;
    frame[3 * kW + 58] ^= 1u;
    const std::vector<platform::ChangedRect>& rects = changes.update(frame.data(), kW, kH, kW * 4);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 37);
    EXPECT_EQ(rects[0].y, 2);
    EXPECT_EQ(rects[0].width, 58 - 37 + 1);
    EXPECT_EQ(rects[0].height, 2);
    EXPECT_EQ(std::vector<uint32_t>(changes.shown(), changes.shown() + frame.size()), frame);
}

}  // namespace
