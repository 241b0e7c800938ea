// Coded-plane copies: exactly the source's bytes and row table, reading nothing beyond either.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "storefront/graphics/Filters/RunLengthEncoder.h"

namespace {

// A block whose last byte lies just before a page that may not be touched, so that a read past its
// end stops the test in any build, with or without a sanitizer.
class GuardedBlock {
public:
    explicit GuardedBlock(size_t size)
    {
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        m_span = (size + page - 1) / page * page + page;
        void* base = ::mmap(nullptr, m_span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return;
        m_base = static_cast<uint8_t*>(base);
        if (::mprotect(m_base + m_span - page, page, PROT_NONE) != 0)
            return;
        m_data = m_base + m_span - page - size;
    }
    ~GuardedBlock()
    {
        if (m_base != nullptr)
            ::munmap(m_base, m_span);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    uint8_t* Data() const { return m_data; }

private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_span = 0;
};

void FreePlane(CodedPlane& plane)
{
    std::free(plane.bytes);
    std::free(plane.rows);
    plane = CodedPlane{};
}

}  // namespace

TEST(CopyCodedPlane, CopiesExactlyTheSourceAndReadsNothingBeyondIt)
{
    struct Case {
        const char* name;
        uint32_t width, height;
    } cases[] = {
        {"one row (its table still holds two entries)", 5, 1},
        {"two rows", 4, 2},
        {"three rows", 6, 3},
        {"a taller plane", 3, 9},
    };
    for (const Case& c : cases) {
        // Runs and single pixels mixed, so every kind of code appears.
        std::vector<uint16_t> pixels(static_cast<size_t>(c.width) * c.height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint16_t>(i % 3 == 0 ? 0 : 0x1234 + (i / 2));
        CodedPlane encoded;
        ASSERT_TRUE(EncodeRunLengthPlane(reinterpret_cast<const uint8_t*>(pixels.data()), c.width, c.height, 2,
                                         RunKey::Exact, encoded))
            << c.name;
        uint32_t total = 0;
        std::memcpy(&total, encoded.bytes, 4);
        const uint32_t entries = c.height < 2 ? 2 : c.height;

        // The source placed so that its bytes and its row table each end right at a guard page.
        GuardedBlock bytes(total);
        GuardedBlock rows(static_cast<size_t>(entries) * 4);
        ASSERT_NE(bytes.Data(), nullptr) << c.name;
        ASSERT_NE(rows.Data(), nullptr) << c.name;
        std::memcpy(bytes.Data(), encoded.bytes, total);
        std::memcpy(rows.Data(), encoded.rows, static_cast<size_t>(entries) * 4);
        CodedPlane guarded;
        guarded.bytes = bytes.Data();
        guarded.rows = reinterpret_cast<uint32_t*>(rows.Data());

        CodedPlane copy;
        ASSERT_TRUE(CopyCodedPlane(guarded, c.height, copy)) << c.name;
        EXPECT_EQ(std::memcmp(copy.bytes, encoded.bytes, total), 0) << c.name;
        EXPECT_EQ(std::memcmp(copy.rows, encoded.rows, static_cast<size_t>(entries) * 4), 0) << c.name;
        FreePlane(copy);
        FreePlane(encoded);
    }
}

// Coded some rows at a time, a plane of skips, fills and literals is the plane coded whole, byte for
// byte and row offset for row offset.
TEST(RunLengthPlaneSteps, RowsAtATimeGiveThePlaneCodedWhole)
{
    const uint32_t width = 70, height = 9;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const auto x = static_cast<uint32_t>(i % width), y = static_cast<uint32_t>(i / width);
        uint8_t* p = &pixels[i * 4];
        p[0] = static_cast<uint8_t>(x < 30 ? 40 : x * 13);
        p[1] = static_cast<uint8_t>(y * 20);
        p[2] = 200;
        p[3] = (x + y) % 11 == 0 ? 0 : 255;
    }
    CodedPlane whole;
    ASSERT_TRUE(EncodeRunLengthPlane(pixels.data(), width, height, 4, RunKey::Rgb565, whole));
    uint32_t total = 0;
    std::memcpy(&total, whole.bytes, 4);
    for (const uint32_t rows : {1u, 4u, height + 3}) {
        RunLengthPlaneSteps steps(pixels.data(), width, height, 4, RunKey::Rgb565);
        uint32_t calls = 1;
        while (!steps.Continue(rows)) ++calls;
        EXPECT_EQ(calls, (height + rows - 1) / rows) << rows;
        CodedPlane stepped;
        ASSERT_TRUE(steps.Finish(stepped)) << rows;
        EXPECT_EQ(std::memcmp(stepped.bytes, whole.bytes, total), 0) << rows;
        EXPECT_EQ(std::memcmp(stepped.rows, whole.rows, height * 4), 0) << rows;
        FreePlane(stepped);
    }
    FreePlane(whole);
}
