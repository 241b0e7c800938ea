// Run-length frames: rows are checked when the frame is made; queries walk the codes.
#include <gtest/gtest.h>

#include "tests/storefront/graphics/GraphicsFixture.h"
#include "tests/storefront/graphics/RunLengthFixture.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CColour.h"

namespace {

// One 8-bit plane of one row from raw codes (the size header is added).
struct RawPlane {
    // The plane block: a 4-byte size header followed by the codes.
    std::vector<uint8_t> bytes;
    // The start offset of each row; one row, starting right after the header.
    std::vector<uint32_t> rows;
    // The four leading zeros reserve room for the header, which PutSize fills once the codes have
    // been appended, so the header always matches the final block size.
    RawPlane(std::initializer_list<uint8_t> codes) : bytes(4, 0), rows{4}
    {
        bytes.insert(bytes.end(), codes);
        PutSize(bytes);
    }
    // The returned view points into this object's vectors, so it must not outlive the RawPlane or
    // any later change to `bytes`.
    RunLengthPlane Plane() const { return RunLengthPlane{bytes.data(), static_cast<uint32_t>(bytes.size()), rows.data()}; }
};

// Every case is a 5-pixel, single-row, 8-bit plane; a row must be accepted or refused as a whole
// when the frame is made.
TEST(RunLengthFrame, RowsAreCheckedWhenTheFrameIsMade)
{
    struct Case {
        const char* name;
        RawPlane plane;
        bool ok;
    } cases[] = {
        {"exact row", {0x82, 0x42, 7, 8, 0x01, 9}, true},
        {"zero skip allowed", {0x80, 0x85}, true},
        {"zero-length literal", {0x40, 0x85}, false},
        {"zero-length repeat", {0x00, 5, 0x85}, false},
        {"run past the row", {0x83, 0x03, 9}, false},
        {"skip past the row", {0x86}, false},
        {"literal data past the plane", {0x45, 1, 2}, false},
        {"codes end before the width", {0x82}, false},
    };
    for (const Case& c : cases) {
        RunLengthPlane planes[5] = {c.plane.Plane()};
        CFrame f;
        // A refused plane set must leave the frame without pixels, so there is no half-made frame
        // to draw.
        EXPECT_EQ(f.SetRunLengthPlanes(5, 1, 8, PixelFormat::kRunLength8, planes), c.ok) << c.name;
        EXPECT_EQ(f.GetPixels() != nullptr, c.ok) << c.name;
    }
}

// Each step fixes the previous fault and adds one new one, so each refusal comes from one cause.
TEST(RunLengthFrame, BadHeadersAndPlaneSetsAreRefused)
{
    RawPlane good{0x85};
    RunLengthPlane planes[5] = {good.Plane()};
    CFrame f;
    // The block is cut to just its header while the header still records the full size.
    planes[0].size = 4;  // header says more than the block
    EXPECT_FALSE(f.SetRunLengthPlanes(5, 1, 8, PixelFormat::kRunLength8, planes));
    planes[0] = good.Plane();
    // An 8-bit run-length format with 32 bits per pixel is refused.
    EXPECT_FALSE(f.SetRunLengthPlanes(5, 1, 32, PixelFormat::kRunLength8, planes));
    EXPECT_FALSE(f.SetRunLengthPlanes(5, 1, 8, PixelFormat::kRunLengthWide, planes)) << "wide rows need 16 or 24 bits";
    std::vector<uint32_t> badRows = {1};
    // A row offset of 1 points inside the size header, so the frame is refused.
    planes[0].rows = badRows.data();
    EXPECT_FALSE(f.SetRunLengthPlanes(5, 1, 8, PixelFormat::kRunLength8, planes));
}

// Wide frames take the opaque plane in slot 0, coverage in slot 3 and the edge plane in slot 4.
TEST(RunLengthFrame, CoverageBytesMustCoverTheEdgeCodes)
{
    std::mt19937 rng(3);
    // Both planes are 9 by 3 with 2-byte values.
    BuiltPlane opaque = BuildPlane(rng, 9, 3, 2, 6);
    BuiltPlane edge = BuildPlane(rng, 9, 3, 2, 6);
    RunLengthPlane planes[5] = {opaque.Plane(), {}, {}, edge.CoveragePlane(), edge.Plane()};
    CFrame f;
    EXPECT_TRUE(f.SetRunLengthPlanes(9, 3, 16, PixelFormat::kRunLengthWide, planes));
    std::vector<uint8_t> shortCoverage = edge.coverageBytes;
    shortCoverage.pop_back();
    // The header is rewritten so that only the coverage count is short, not the header itself.
    PutSize(shortCoverage);
    planes[3].bytes = shortCoverage.data();
    planes[3].size = static_cast<uint32_t>(shortCoverage.size());
    EXPECT_FALSE(f.SetRunLengthPlanes(9, 3, 16, PixelFormat::kRunLengthWide, planes));
    planes[3] = RunLengthPlane{};
    // An edge plane with no coverage plane at all is refused.
    EXPECT_FALSE(f.SetRunLengthPlanes(9, 3, 16, PixelFormat::kRunLengthWide, planes)) << "edge codes without coverage";
}

// Colour queries on 8-bit frames go through the global palette, so each test installs it and
// removes it afterwards.
class RunLengthQueries : public ::testing::Test {
protected:
    void SetUp() override { SetTestGlobalPalette(); }
    void TearDown() override { ClearGlobalPalettes(); }
};

// Five independent 8-bit planes stacked into one frame; every pixel's answer must come from the
// first plane that covers it.
TEST_F(RunLengthQueries, EightBitPlanesAnswerOpacityAndColour)
{
    std::mt19937 rng(11);
    std::vector<BuiltPlane> built;
    for (int p = 0; p < 5; ++p)
        built.push_back(BuildPlane(rng, 12, 4, 1, 5));
    RunLengthPlane planes[5];
    for (int p = 0; p < 5; ++p)
        planes[p] = built[p].Plane();
    CFrame f;
    ASSERT_TRUE(f.SetRunLengthPlanes(12, 4, 8, PixelFormat::kRunLength8, planes));
    // Placed at (3, 2), so every query below adds that offset to local coordinates.
    f.SetPosition(3, 2);
    // Plane 1 first, then planes 5, 4, 3, 2.
    const int order[5] = {0, 4, 3, 2, 1};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 12; ++x) {
            bool covered = false;
            uint32_t value = 0;
            for (int p : order)
                if (built[p].pixels[y][x].covered) {
                    if (!covered)
                        value = built[p].pixels[y][x].value;
                    covered = true;
                }
            // GetPixel reports coverage only: all bits set where a plane covers the pixel and 0
            // elsewhere.
            EXPECT_EQ(f.GetPixel(x + 3, y + 2), covered ? 0xFFFFFFFFu : 0u) << x << "," << y;
            EXPECT_EQ(f.IsPixelOpaque(x + 3, y + 2), covered) << x << "," << y;
            CColour c;
            ASSERT_TRUE(f.GetPixelColour(x + 3, y + 2, c));
            // Red equals the stored value because entry i of the test palette has red i.
            EXPECT_EQ(c.red, value) << x << "," << y;
        }
}

// Two-byte 565 values: the opaque plane wins where it covers; otherwise the edge plane gives the
// colour and its coverage byte gives the alpha.
TEST_F(RunLengthQueries, WideFramesReadTheEdgePlaneWithItsCoverage)
{
    std::mt19937 rng(12);
    BuiltPlane opaque = BuildPlane(rng, 10, 3, 2, 5);
    BuiltPlane edge = BuildPlane(rng, 10, 3, 2, 5);
    RunLengthPlane planes[5] = {opaque.Plane(), {}, {}, edge.CoveragePlane(), edge.Plane()};
    CFrame f;
    ASSERT_TRUE(f.SetRunLengthPlanes(10, 3, 16, PixelFormat::kRunLengthWide, planes));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 10; ++x) {
            const ExpandedPixel& o = opaque.pixels[y][x];
            const ExpandedPixel& e = edge.pixels[y][x];
            CColour c;
            ASSERT_TRUE(f.GetPixelColour(x, y, c));
            if (o.covered) {
                EXPECT_EQ(c.alpha, 255) << x << "," << y;
                // The low 5 bits of a 565 value are blue, widened to 8 bits through kFiveToEight.
                EXPECT_EQ(c.blue, kFiveToEight[o.value & 31]) << x << "," << y;
            } else if (e.covered) {
                EXPECT_EQ(c.alpha, e.coverage) << x << "," << y;
                // The top 5 bits (value >> 11) are red.
                EXPECT_EQ(c.red, kFiveToEight[e.value >> 11]) << x << "," << y;
            } else {
                EXPECT_EQ(c.Pixel32(), 0u) << x << "," << y;
            }
            EXPECT_EQ(f.GetPixel(x, y), (o.covered || e.covered) ? 0xFFFFFFFFu : 0u);
        }
}

// A plane of literal codes: every pixel writer below must leave the code bytes exactly as they
// were.
TEST_F(RunLengthQueries, PixelWritersLeaveCodesAlone)
{
    RawPlane plane{0x45, 1, 2, 3, 4, 5};
    RunLengthPlane planes[5] = {plane.Plane()};
    CFrame f;
    ASSERT_TRUE(f.SetRunLengthPlanes(5, 1, 8, PixelFormat::kRunLength8, planes));
    std::vector<uint8_t> before(f.GetPixels(), f.GetPixels() + plane.bytes.size());
    CColour c(9, 9, 9, 255);
    f.Clear();
    f.Fill(c);
    f.FillBytes(0);
    f.SetPixel(0, 0, c);
    f.DrawLine(0, 0, 4, 0, c);
    f.FillRect(Rect{0, 0, 5, 1}, c);
    EXPECT_EQ(std::vector<uint8_t>(f.GetPixels(), f.GetPixels() + plane.bytes.size()), before);
}

// Damaged planes (single bytes changed in valid ones) are either refused or drawn and queried without
// any read outside their blocks; the address sanitizer watches the exact-size copies.
TEST_F(RunLengthQueries, DamagedPlanesAreRefusedOrSafe)
{
    std::mt19937 rng(21);
    NormalRegistry& normal = NormalRegistry::Instance();
    int accepted = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        bool wide = round % 2 == 1;
        uint32_t valueBytes = wide ? 2 : 1;
        BuiltPlane opaque = BuildPlane(rng, 9, 3, valueBytes, 12);
        BuiltPlane edge = BuildPlane(rng, 9, 3, valueBytes, 12);
        // The damaged block cycles through edge, opaque and coverage; when coverage is picked in
        // an 8-bit round that block is never passed in, so the plane set is intact.
        std::vector<uint8_t>& victim = (round % 3 == 0) ? edge.bytes : (round % 3 == 1 ? opaque.bytes : edge.coverageBytes);
        // The byte index skips the 4-byte header, so only codes or coverage are damaged and never
        // the recorded size.
        victim[4 + rng() % (victim.size() - 4)] = static_cast<uint8_t>(rng());
        RunLengthPlane planes[5];
        if (wide)
            planes[0] = opaque.Plane(), planes[3] = edge.CoveragePlane(), planes[4] = edge.Plane();
        else
            planes[0] = opaque.Plane(), planes[4] = edge.Plane();
        CFrame f;
        bool ok = f.SetRunLengthPlanes(9, 3, wide ? 16 : 8, wide ? PixelFormat::kRunLengthWide : PixelFormat::kRunLength8, planes);
        ok ? ++accepted : ++refused;
        if (!ok)
            continue;
        // Each accepted frame is drawn at every destination depth, once hanging off the left edge
        // (-2) and once past the right (5 + 9 > 12), so clipping inside rows is exercised too.
        for (uint32_t bits : {8u, 16u, 24u, 32u}) {
            CFrame dest;
            dest.Create(12, 5, bits);
            dest.DrawFrame(&f, -2, 1, &normal);
            dest.DrawFrame(&f, 5, 0, &normal);
        }
        // The queries' results are not checked; the rounds only require that the calls read inside
        // their blocks.
        CColour c;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                f.GetPixel(x, y);
                f.IsPixelOpaque(x, y);
                f.GetPixelColour(x, y, c);
            }
    }
    // Both outcomes must occur, so the random damage really tests the refusal path as well as
    // drawing damaged planes.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
