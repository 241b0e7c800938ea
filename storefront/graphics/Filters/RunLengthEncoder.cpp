// The run-length row encoder: skips of up to 127, fills of up to 63 past the minimum length, literals;
// whole or some rows at a time.
#include "storefront/graphics/Filters/RunLengthEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/Filters/LoadFilter.h"

namespace {

// A view of one unpadded row whose pixels lie m_bytes apart. It decides which pixels are
// transparent and which key compares two pixels for fills.
class RowSource {
public:
    RowSource(const uint8_t* pixels, uint32_t valueBytes, RunKey key)
        : m_pixels(pixels), m_bytes(valueBytes), m_key(key)
    {
    }

    const uint8_t* At(size_t i) const { return m_pixels + i * m_bytes; }

    // A 4-byte pixel is transparent only by its alpha byte, whatever its colour; narrower pixels
    // must be zero in every byte.
    bool Transparent(size_t i) const
    {
        const uint8_t* p = At(i);
        if (m_bytes == 4)
            return p[3] == 0;
        for (uint32_t b = 0; b < m_bytes; ++b)
            if (p[b] != 0)
                return false;
        return true;
    }

    // Narrower pixels compare by their raw bytes, copied into a zeroed word. Four-byte pixels are
    // read as blue, green, red, alpha. Under Rgb565Alpha the top five alpha bits go into bit 16
    // and up (alpha 200 gives 200 >> 3 = 25), so equal colours with different alpha still break a
    // fill. Exact falls to the default and compares all four bytes.
    uint32_t Key(size_t i) const
    {
        const uint8_t* p = At(i);
        uint32_t v = 0;
        std::memcpy(&v, p, m_bytes);
        if (m_bytes != 4)
            return v;
        switch (m_key) {
        case RunKey::PaletteIndex: return GetDefaultPalette().FindNearest(p[2], p[1], p[0], 1, 255);
        case RunKey::Rgb565: return PackRgb565(p[2], p[1], p[0]);
        case RunKey::Rgb565Alpha: return PackRgb565(p[2], p[1], p[0]) | static_cast<uint32_t>(p[3] >> 3) << 16;
        default: return v;
        }
    }

    // Pixels from i that share pixel i's key, at most limit.
    uint32_t CountEqual(size_t i, uint32_t limit) const
    {
        // A zero limit returns 0 without reading pixel i. Otherwise the caller keeps i + limit
        // within the row.
        if (limit == 0)
            return 0;
        uint32_t key = Key(i), n = 1;
        while (n < limit && Key(i + n) == key)
            ++n;
        return n;
    }

private:
    const uint8_t* m_pixels;
    uint32_t m_bytes;
    RunKey m_key;
};

}  // namespace

// A 10 x 2 picture of 4-byte pixels needs 4 + 20 * 5 = 104 bytes, so the 1024-byte floor applies.
// The row table holds at least two zeroed entries. If either allocation fails, both are freed and
// nulled, and Continue and Finish then see a null m_scratch.
RunLengthPlaneSteps::RunLengthPlaneSteps(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t valueBytes,
                                         RunKey key)
    : m_pixels(pixels), m_width(width), m_height(height), m_valueBytes(valueBytes), m_key(key)
{
    size_t count = static_cast<size_t>(width) * height;
    // Worst case: one code byte per pixel besides its value, plus the length word.
    size_t capacity = std::max<size_t>(1024, 4 + count * (valueBytes + 1));
    m_scratch = static_cast<uint8_t*>(std::malloc(capacity));
    m_rows = static_cast<uint32_t*>(std::calloc(std::max<uint32_t>(height, 2), 4));
    if (m_scratch == nullptr || m_rows == nullptr) {
        std::free(m_scratch);
        std::free(m_rows);
        m_scratch = nullptr;
        m_rows = nullptr;
    }
}

RunLengthPlaneSteps::~RunLengthPlaneSteps()
{
    std::free(m_scratch);
    std::free(m_rows);
}

bool RunLengthPlaneSteps::Continue(uint32_t rows)
{
    if (m_scratch == nullptr)
        return true;
    const uint32_t width = m_width, valueBytes = m_valueBytes;
    uint8_t* const scratch = m_scratch;
    const uint32_t minFill = GetMinimumFillLength();
    size_t at = m_at;
    // The row count is compared with the rows left rather than added to m_nextRow, which keeps the
    // sum from overflowing. With height 100, m_nextRow 96 and rows 96, end becomes 100.
    const uint32_t end = rows < m_height - m_nextRow ? m_nextRow + rows : m_height;
    for (uint32_t y = m_nextRow; y < end; ++y) {
        // Each row's entry is its byte offset in the plane, counted from the start and including
        // the 4-byte length word.
        m_rows[y] = static_cast<uint32_t>(at);
        RowSource row(m_pixels + static_cast<size_t>(y) * width * valueBytes, valueBytes, m_key);
        uint32_t x = 0;
        while (x < width) {
            uint32_t skip = 0;
            // A skip covers at most 127 pixels, so its code byte 128 + skip stays within 129..255.
            // A longer transparent stretch takes several skip codes.
            while (x + skip < width && skip < 127 && row.Transparent(x + skip))
                ++skip;
            if (skip != 0) {
                scratch[at++] = static_cast<uint8_t>(128 + skip);
                x += skip;
            }
            // Fills and literals stop at the next transparent pixel, so they never span a skip.
            uint32_t stop = x;
            while (stop < width && !row.Transparent(stop))
                ++stop;
            while (x < stop) {
                uint32_t same = row.CountEqual(x, std::min<uint32_t>(63, stop - x));
                // A fill is a count byte of 1..63 followed by one pixel value. It is used only
                // when the run is longer than the minimum fill length; with a minimum of 3, five
                // equal pixels give code 5 and one value.
                if (same > minFill) {
                    scratch[at++] = static_cast<uint8_t>(same);
                    std::memcpy(scratch + at, row.At(x), valueBytes);
                    at += valueBytes;
                    x += same;
                    continue;
                }
                // The literal grows until it reaches 63 pixels, reaches the stretch's end, or
                // reaches a point where at least minFill equal pixels start. Its code byte 64 +
                // length lies in 65..127.
                uint32_t length = 0;
                for (;;) {
                    ++length;
                    uint32_t next = x + length;
                    if (length == 63 || next == stop)
                        break;
                    // Near the stretch's end the limit falls below minFill, so the count cannot
                    // reach it and the literal takes the tail.
                    if (row.CountEqual(next, std::min(minFill, stop - next)) >= minFill)
                        break;
                }
                scratch[at++] = static_cast<uint8_t>(64 + length);
                std::memcpy(scratch + at, row.At(x), static_cast<size_t>(length) * valueBytes);
                at += static_cast<size_t>(length) * valueBytes;
                x += length;
            }
        }
    }
    // Saving the write position and next row lets the following call append the next rows to the
    // same buffer.
    m_at = at;
    m_nextRow = end;
    // After a failed allocation this returns true on the first call, because of the early return
    // above.
    return m_nextRow == m_height;
}

bool RunLengthPlaneSteps::Finish(CodedPlane& out)
{
    // Clearing out first means a failed call leaves it holding two nulls.
    out = CodedPlane{};
    if (m_scratch == nullptr || m_nextRow != m_height)
        return false;
    uint32_t total = static_cast<uint32_t>(m_at);
    // The length word counts the whole plane, including its own four bytes.
    std::memcpy(m_scratch, &total, 4);
    // realloc shrinks the buffer to the bytes used. If it fails, the original, larger block is
    // handed over instead.
    out.bytes = static_cast<uint8_t*>(std::realloc(m_scratch, m_at));
    if (out.bytes == nullptr)
        out.bytes = m_scratch;
    out.rows = m_rows;
    // Nulling both members moves ownership to out, so the destructor frees nothing that was handed
    // over.
    m_scratch = nullptr;
    m_rows = nullptr;
    return true;
}

bool EncodeRunLengthPlane(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t valueBytes, RunKey key,
                          CodedPlane& out)
{
    // A single Continue over every row encodes the whole plane.
    RunLengthPlaneSteps steps(pixels, width, height, valueBytes, key);
    (void)steps.Continue(height);
    return steps.Finish(out);
}

bool CopyCodedPlane(const CodedPlane& from, uint32_t height, CodedPlane& out)
{
    out = CodedPlane{};
    if (from.bytes == nullptr || from.rows == nullptr)
        return false;
    uint32_t total = 0;
    std::memcpy(&total, from.bytes, 4);
    // The row table is copied at max(height, 2) entries, the size the encoder allocates. The
    // caller must pass the plane's own height.
    const size_t rowBytes = static_cast<size_t>(std::max<uint32_t>(height, 2)) * 4;
    auto* bytes = static_cast<uint8_t*>(std::malloc(total));
    auto* rows = static_cast<uint32_t*>(std::malloc(rowBytes));
    if (bytes == nullptr || rows == nullptr) {
        std::free(bytes);
        std::free(rows);
        return false;
    }
    std::memcpy(bytes, from.bytes, total);
    std::memcpy(rows, from.rows, rowBytes);
    out.bytes = bytes;
    out.rows = rows;
    return true;
}
